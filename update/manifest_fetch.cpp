#include "update/manifest_fetch.h"

#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>
#include <QUrl>

#include "compiler/json_reader.h"
#include "compiler/text.h"
#include "update/core_application.h"

namespace zpx::update {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
constexpr const char* kUserAgent = "ZPX-env";

QNetworkRequest manifest_request(const QUrl& url, const FetchSettings& settings) {
  QNetworkRequest request(url);
  request.setHeader(QNetworkRequest::UserAgentHeader, kUserAgent);
  request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                       QNetworkRequest::NoLessSafeRedirectPolicy);
  request.setTransferTimeout(static_cast<int>(settings.timeout.count()));
  if (!settings.trusted_ca_pem.empty()) {
    QSslConfiguration ssl = request.sslConfiguration();
    ssl.setCaCertificates(
        QSslCertificate::fromData(QByteArray::fromStdString(settings.trusted_ca_pem)));
    request.setSslConfiguration(ssl);
  }
  return request;
}

// The body of a 2xx answer, or nothing.
std::optional<QByteArray> https_get(const QUrl& url, const FetchSettings& settings) {
  // One manager per call: it keeps connections per host, and the trust settings of a request
  // only reach a new connection.
  QNetworkAccessManager manager;
  QNetworkReply* reply = manager.get(manifest_request(url, settings));
  QEventLoop loop;
  QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);

  // The transfer time-out covers each wait for data; this bounds reaching the server (lookup,
  // connection, handshake, sending) on its own, for every hop of a redirect.
  QTimer connect_limit;
  connect_limit.setSingleShot(true);
  connect_limit.setTimerType(Qt::PreciseTimer);
  connect_limit.setInterval(settings.timeout);
  QObject::connect(&connect_limit, &QTimer::timeout, reply, &QNetworkReply::abort);
  QObject::connect(reply, &QNetworkReply::requestSent, &connect_limit, &QTimer::stop);
  QObject::connect(reply, &QNetworkReply::redirected, &connect_limit, qOverload<>(&QTimer::start));
  QObject::connect(reply, &QNetworkReply::downloadProgress, reply,
                   [reply](qint64 received, qint64) {
                     if (received > static_cast<qint64>(kMaxManifestBytes)) reply->abort();
                   });
  connect_limit.start();
  if (!reply->isFinished()) loop.exec();

  const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
  if (reply->error() != QNetworkReply::NoError || status < 200 || status > 299) return std::nullopt;
  QByteArray body = reply->readAll();
  if (static_cast<std::size_t>(body.size()) > kMaxManifestBytes) return std::nullopt;
  return body;
}

}  // namespace

std::optional<json> manifest_from_body(std::string_view body) {
  if (body.starts_with(kByteOrderMark) || first_invalid_utf8(body)) return std::nullopt;
  std::optional<json> value = parse_json(body);
  if (!value || !value->is_object()) return std::nullopt;
  return value;
}

std::optional<json> fetch_latest(const FetchSettings& settings) {
  const QUrl url(QString::fromStdString(settings.version_url), QUrl::StrictMode);
  if (!url.isValid() || url.scheme() != QLatin1String("https")) return std::nullopt;
  CoreApplicationScope application;
  const std::optional<QByteArray> body = https_get(url, settings);
  if (!body) return std::nullopt;
  return manifest_from_body(
      std::string_view(body->constData(), static_cast<std::size_t>(body->size())));
}

}  // namespace zpx::update
