#include "update/package_download.h"

#include <QFile>

#include "compiler/error.h"
#include "update/core_application.h"
#include "update/https_request.h"

namespace zpx::update {
namespace {

// Qt reads no more from the socket while this much waits unread, which bounds the memory.
constexpr qint64 kReadBufferBytes = 256 * 1024;

std::string duration_text(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

// The file, created with the first bytes of a successful answer, and what went wrong in it.
class PackageFile {
 public:
  PackageFile(const std::filesystem::path& path, const DownloadProgress& progress)
      : file_(QString::fromStdU16String(path.u16string())), progress_(progress) {}

  void take(QNetworkReply& reply) {
    if (!failure_.empty()) return;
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
    if (progress_) {
      const QVariant length = reply.header(QNetworkRequest::ContentLengthHeader);
      progress_(written_, length.isValid() ? length.toLongLong() : -1);
    }
  }

  // Throws what went wrong in the file; creates it for an empty body.
  void close() {
    if (failure_.empty() && !file_.isOpen() && !file_.open(QIODevice::WriteOnly)) {
      failure_ = "cannot create " + name() + ": " + file_.errorString().toStdString();
    }
    if (file_.isOpen() && !file_.flush() && failure_.empty()) {
      failure_ = "cannot write " + name() + ": " + file_.errorString().toStdString();
    }
    file_.close();
    if (!failure_.empty()) throw Error(failure_);
  }

  bool failed() const { return !failure_.empty(); }

 private:
  void fail(QNetworkReply& reply, const std::string& what) {
    failure_ = what + " " + name() + ": " + file_.errorString().toStdString();
    reply.abort();
  }
  std::string name() const { return file_.fileName().toStdString(); }

  QFile file_;
  const DownloadProgress& progress_;
  qint64 written_ = 0;
  std::string failure_;
};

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
    throw Error("no answer from the update server for " + duration_text(settings.timeout) + ": " +
                at);
  }
  if (outcome.error != QNetworkReply::NoError && outcome.status == 0) {
    throw Error("download failed: " + outcome.error_text);
  }
  if (outcome.status < 200 || outcome.status > 299) {
    throw Error("download failed: the server answered " + std::to_string(outcome.status) + " for " +
                at);
  }
  if (outcome.error != QNetworkReply::NoError) {
    throw Error("download failed: " + outcome.error_text);
  }
  package.close();
}

}  // namespace zpx::update
