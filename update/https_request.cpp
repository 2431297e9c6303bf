#include "update/https_request.h"

#include <memory>

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

namespace zpx::update {
namespace {

constexpr int kMaxHops = 20;

QNetworkRequest hop_request(const QUrl& url, const HttpsGet& get) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, "ZPX-env");
  request.setRawHeader("Connection", "close");
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::ManualRedirectPolicy);
  request.setTransferTimeout(static_cast<int>(get.timeout.count()));
  if (!get.trusted_ca_pem.empty()) {
    QSslConfiguration ssl = request.sslConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromData(QByteArray::fromStdString(get.trusted_ca_pem)));
    request.setSslConfiguration(ssl);
  }
  return request;
}

bool is_success(int status) { return status >= 200 && status <= 299; }

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

int status_of(const QNetworkReply& reply) {
  return reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

}  // namespace

bool is_https(const QUrl& url) {
  return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

HttpsOutcome https_get(const QUrl& start, const HttpsGet& get) {
  QUrl url = start;
  for (int hop = 0; hop < kMaxHops; ++hop) {
    HttpsOutcome outcome;
    outcome.url = url;
    if (!is_https(url)) {
      outcome.error = QNetworkReply::InsecureRedirectError;
      outcome.error_text = "not an HTTPS address: " + url.toString().toStdString();
      return outcome;
    }
    // A manager of its own per hop: the connection of a redirect ends with it.
    auto manager = std::make_unique<QNetworkAccessManager>();
    QNetworkReply* reply = manager->get(hop_request(url, get));
    if (get.read_buffer > 0) reply->setReadBufferSize(get.read_buffer);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [reply, &get] {
      if (!is_success(status_of(*reply))) {
        // A redirect's or an error's body: dropped, so that it cannot fill the buffer.
        reply->skip(reply->bytesAvailable());
      } else if (get.on_data) {
        get.on_data(*reply);
      }
    });

    // The transfer time-out covers each wait for data; this bounds reaching the server
    // (lookup, connection, handshake, sending) on its own.
    QTimer connect_limit;
    connect_limit.setSingleShot(true);
    connect_limit.setTimerType(Qt::PreciseTimer);
    connect_limit.setInterval(get.timeout);
    QObject::connect(&connect_limit, &QTimer::timeout, reply, [reply, &outcome] {
      outcome.connect_timed_out = true;
      reply->abort();
    });
    QObject::connect(reply, &QNetworkReply::requestSent, &connect_limit, &QTimer::stop);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    connect_limit.start();
    if (!reply->isFinished()) loop.exec();

    outcome.status = status_of(*reply);
    const QUrl location = reply->attribute(QNetworkRequest::RedirectionTargetAttribute).toUrl();
    if (reply->error() == QNetworkReply::NoError && is_redirect(outcome.status) &&
        location.isValid() && !location.isEmpty()) {
      url = url.resolved(location);
      continue;
    }
    if (reply->error() == QNetworkReply::NoError && is_success(outcome.status) && get.on_data) {
      get.on_data(*reply);
    }
    outcome.error = reply->error();
    outcome.error_text = reply->errorString().toStdString();
    return outcome;
  }
  HttpsOutcome outcome;
  outcome.url = url;
  outcome.error = QNetworkReply::TooManyRedirectsError;
  outcome.error_text = "more than " + std::to_string(kMaxHops) + " redirects";
  return outcome;
}

}  // namespace zpx::update
