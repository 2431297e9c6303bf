#include "update/package_download.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include <QFile>

#include "compiler/error.h"
#include "update/core_application.h"
#include "update/https_request.h"
#include "update/update_error.h"

namespace zpx::update {
namespace {

// Qt reads no more from the socket while this much waits unread, which bounds the memory.
constexpr qint64 kReadBufferBytes = 256 * 1024;

std::string duration_text(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// The Content-Length as sent: none when absent; -1 when it is no whole number of bytes (Qt
// would hand on "-5" as a length of -5).
std::optional<qint64> sent_length(const QNetworkReply& reply) {
  if (!reply.hasRawHeader("Content-Length")) return std::nullopt;
  const QByteArray text = reply.rawHeader("Content-Length").trimmed();
  bool ok = !text.isEmpty();
  for (char c : text) ok = ok && c >= '0' && c <= '9';
  const qint64 length = ok ? text.toLongLong(&ok) : -1;
  return ok ? length : -1;
}

// The file, created with the first bytes of a successful answer, and what went wrong in it.
class PackageFile {
 public:
  PackageFile(const std::filesystem::path& path, const DownloadProgress& progress)
      : file_(QString::fromStdU16String(path.u16string())), progress_(progress) {}

  void take(QNetworkReply& reply) {
    if (!failure_.empty()) return;
    if (!length_checked_) {
      length_checked_ = true;
      length_ = sent_length(reply);
      if (length_ && *length_ < 0) {
        failure_ = "download failed: the server sent an invalid Content-Length: " +
                   reply.rawHeader("Content-Length").toStdString();
        failure_kind_ = Failure::connection_closed;
        detail_ = "Content-Length: " + reply.rawHeader("Content-Length").toStdString();
        reply.abort();
        return;
      }
    }
    if (!file_.isOpen() && !file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      fail(reply, "cannot create");
      return;
    }
    char buffer[64 * 1024];
    qint64 n;
    while ((n = reply.read(buffer, sizeof buffer)) > 0) {
      if (file_.write(buffer, n) != n) {
        fail(reply, "cannot write");
        return;
      }
      written_ += n;
    }
    // Qt's own progress signal comes at most every so often and gives a total once it ends
    // even without a length; this one follows the file and the Content-Length alone.
    if (progress_) progress_(written_, length_ ? *length_ : -1);
  }

  // Throws what went wrong in the file or the body; creates the file for an empty body.
  void close() {
    if (failure_.empty() && !file_.isOpen() && !file_.open(QIODevice::WriteOnly)) {
      record(errno, "cannot create");
    }
    if (file_.isOpen() && !file_.flush() && failure_.empty()) record(errno, "cannot write");
    file_.close();
    if (failure_.empty() && length_ && written_ < *length_) {
      failure_ = "download failed: the body ended after " + std::to_string(written_) + " of " +
                 std::to_string(*length_) + " bytes";
      failure_kind_ = Failure::connection_closed;
      detail_ = std::to_string(written_) + " / " + std::to_string(*length_);
    }
    if (!failure_.empty()) throw UpdateError(failure_kind_, failure_, detail_);
  }

  bool failed() const { return !failure_.empty(); }

 private:
  void fail(QNetworkReply& reply, const std::string& what) {
    record(errno, what);
    reply.abort();
  }
  void record(int error_number, const std::string& what) {
    failure_ = what + " " + name() + ": " + file_.errorString().toStdString();
    failure_kind_ = write_failure(error_number);
    detail_ = std::strerror(error_number);
  }
  std::string name() const { return file_.fileName().toStdString(); }

  QFile file_;
  const DownloadProgress& progress_;
  qint64 written_ = 0;
  bool length_checked_ = false;
  std::optional<qint64> length_;
  std::string failure_;
  Failure failure_kind_ = Failure::not_writable;
  std::string detail_;
};

Failure network_failure(QNetworkReply::NetworkError error) {
  switch (error) {
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::ProtocolFailure:
    case QNetworkReply::ProtocolInvalidOperationError:
      return Failure::connection_closed;
    case QNetworkReply::SslHandshakeFailedError:
      return Failure::certificate;
    default:
      return Failure::no_connection;
  }
}

}  // namespace

void require_https(const std::string& url) {
  if (!is_https(QUrl(QString::fromStdString(url), QUrl::StrictMode))) {
    throw Error("the package address is not an HTTPS address: " + url);
  }
}

void download_package(const std::string& url, const std::filesystem::path& file,
                      const DownloadProgress& progress, const DownloadSettings& settings) {
  require_https(url);
  CoreApplicationScope application;
  PackageFile package(file, progress);
  const HttpsGet get{settings.timeout, settings.trusted_ca_pem, kReadBufferBytes,
                     [&package](QNetworkReply& reply) { package.take(reply); }};
  const HttpsOutcome outcome = https_get(QUrl(QString::fromStdString(url)), get);
  const std::string at = outcome.url.toString().toStdString();
  if (package.failed()) package.close();
  // Our limit on reaching the server, or Qt's transfer time-out, whichever came first.
  if (outcome.connect_timed_out || outcome.error == QNetworkReply::OperationCanceledError ||
      outcome.error == QNetworkReply::TimeoutError) {
    throw UpdateError(
        Failure::timeout,
        "no answer from the update server for " + duration_text(settings.timeout) + ": " + at,
        duration_text(settings.timeout));
  }
  if (outcome.error != QNetworkReply::NoError && outcome.status == 0) {
    throw UpdateError(network_failure(outcome.error), "download failed: " + outcome.error_text,
                      outcome.error_text);
  }
  if (outcome.status < 200 || outcome.status > 299) {
    throw UpdateError(
        Failure::http_status,
        "download failed: the server answered " + std::to_string(outcome.status) + " for " + at,
        "HTTP " + std::to_string(outcome.status));
  }
  if (outcome.error != QNetworkReply::NoError) {
    throw UpdateError(network_failure(outcome.error), "download failed: " + outcome.error_text,
                      outcome.error_text);
  }
  package.close();
}

}  // namespace zpx::update
