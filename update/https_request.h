// The GET requests of the update: HTTPS only, verified, one request per address.
#pragma once

#include <chrono>
#include <functional>
#include <string>

#include <QNetworkReply>
#include <QUrl>

namespace zpx::update {

// Whether `url` is an HTTPS address with a host.
bool is_https(const QUrl& url);

struct HttpsGet {
  // On connecting, and on each wait for data.
  std::chrono::milliseconds timeout;
  // When set, the PEM certificates trusted instead of the system's.
  std::string trusted_ca_pem;
  // Unread bytes at which Qt stops reading from the socket; 0: no bound.
  qint64 read_buffer = 0;
  // Called with the final answer whenever body bytes wait in it, and once when it has ended;
  // only for a 2xx answer. May abort the reply.
  std::function<void(QNetworkReply&)> on_data;
};

struct HttpsOutcome {
  QNetworkReply::NetworkError error = QNetworkReply::NoError;
  std::string error_text;
  bool connect_timed_out = false;
  int status = 0;  // of the final answer
  QUrl url;        // of the final answer
};

// A GET of `url` with "User-Agent: ZPX-env", the certificate and host name verified, redirects
// followed up to 20 hops but never to an address that is not HTTPS. The hops are followed here,
// each on a connection of its own: Qt 6.4's own following sometimes sends the first request
// again when the server keeps the connection open. Runs on the calling thread, which needs a
// QCoreApplication.
HttpsOutcome https_get(const QUrl& url, const HttpsGet& get);

}  // namespace zpx::update
