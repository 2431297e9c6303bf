#include "update/package_download.h"

#include <cerrno>
#include <cstring>
#include <optional>

#include <QEventLoop>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

#include "base/error.h"
#include "update/core_application.h"
#include "update/https_request.h"
#include "update/update_error.h"

namespace zpx::update {
namespace {

// The socket takes no more while this much waits unread, which bounds the memory.
constexpr qint64 kReadBufferBytes = 256 * 1024;
constexpr qsizetype kMaxHeadBytes = 64 * 1024;
constexpr qsizetype kMaxChunkLineBytes = 1024;
constexpr int kMaxHops = 20;

std::string duration_text(std::chrono::milliseconds duration) {
  const auto ms = duration.count();
  return ms % 1000 == 0 ? std::to_string(ms / 1000) + " s" : std::to_string(ms) + " ms";
}

bool is_redirect(int status) {
  return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

// A whole number of bytes in decimal digits only, or nothing.
std::optional<qint64> byte_count(const QByteArray& text) {
  if (text.isEmpty() || text.size() > 18) return std::nullopt;
  qint64 n = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    n = n * 10 + (c - '0');
  }
  return n;
}

// A chunk size: 1 to 15 hex digits (at most 2^60 - 1), before any extension.
std::optional<qint64> chunk_size(const QByteArray& line) {
  const qsizetype end = line.indexOf(';');
  const QByteArray digits = (end < 0 ? line : line.left(end)).trimmed();
  if (digits.isEmpty() || digits.size() > 15) return std::nullopt;
  qint64 n = 0;
  for (char c : digits) {
    int v;
    if (c >= '0' && c <= '9') {
      v = c - '0';
    } else if (c >= 'a' && c <= 'f') {
      v = c - 'a' + 10;
    } else if (c >= 'A' && c <= 'F') {
      v = c - 'A' + 10;
    } else {
      return std::nullopt;
    }
    n = n * 16 + v;
  }
  return n;
}

// The file, created with the first bytes of a successful answer.
class PackageFile {
 public:
  PackageFile(const std::filesystem::path& path, const DownloadProgress& progress)
      : file_(QString::fromStdU16String(path.u16string())), progress_(progress) {}

  // False, with the failure kept, when the bytes cannot be written.
  bool write(const char* data, qint64 size, std::optional<qint64> length) {
    if (!file_.isOpen() && !file_.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
      return record(errno, "cannot create");
    }
    if (size > 0 && file_.write(data, size) != size) return record(errno, "cannot write");
    written_ += size;
    if (progress_) progress_(written_, length ? *length : -1);
    return true;
  }

  // Creates the file for an empty body and flushes it; throws what went wrong in it.
  void close() {
    if (!failure_ && !file_.isOpen() && !file_.open(QIODevice::WriteOnly)) {
      record(errno, "cannot create");
    }
    if (!failure_ && file_.isOpen() && !file_.flush()) record(errno, "cannot write");
    file_.close();
    if (failure_) throw *failure_;
  }

  void throw_failure() {
    file_.close();
    if (failure_) throw *failure_;
  }

  qint64 written() const { return written_; }

 private:
  bool record(int error_number, const std::string& what) {
    const std::string name = file_.fileName().toStdString();
    failure_.emplace(write_failure(error_number),
                     what + " " + name + ": " + file_.errorString().toStdString(),
                     std::strerror(error_number));
    return false;
  }

  QFile file_;
  const DownloadProgress& progress_;
  qint64 written_ = 0;
  std::optional<UpdateError> failure_;
};

// What one request to one address came to.
struct Hop {
  int status = 0;
  QUrl location;
  std::optional<UpdateError> failure;  // of the connection or the answer; not of the file
  bool file_failed = false;
};

// One GET over a TLS connection of its own, the answer read by this parser so that every fault
// in it (a chunk size that is no number, a length that is none, a body that ends early) is
// seen: Qt's own reader takes a broken chunk size for the last chunk.
class HopReader {
 public:
  HopReader(const QUrl& url, const DownloadSettings& settings, PackageFile& file)
      : url_(url), settings_(settings), file_(file) {}

  Hop run() {
    QSslSocket socket;
    socket_ = &socket;
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    if (!settings_.trusted_ca_pem.empty()) {
      ssl.setCaCertificates(
          QSslCertificate::fromData(QByteArray::fromStdString(settings_.trusted_ca_pem)));
    }
    ssl.setPeerVerifyMode(QSslSocket::VerifyPeer);
    socket.setSslConfiguration(ssl);
    socket.setReadBufferSize(kReadBufferBytes);

    QEventLoop loop;
    loop_ = &loop;
    QTimer connect_limit;
    connect_limit.setSingleShot(true);
    connect_limit.setTimerType(Qt::PreciseTimer);
    QTimer idle_limit;
    idle_limit.setSingleShot(true);
    idle_limit.setTimerType(Qt::PreciseTimer);
    idle_ = &idle_limit;
    // Reaching the server (lookup, connection, handshake, sending) has a limit of its own;
    // afterwards each wait for data has the same.
    QObject::connect(&connect_limit, &QTimer::timeout, &loop, [this] { time_out(); });
    QObject::connect(&idle_limit, &QTimer::timeout, &loop, [this] { time_out(); });
    QObject::connect(&socket, &QSslSocket::encrypted, &loop, [this, &connect_limit] {
      send_request();
      connect_limit.stop();
      idle_->start(settings_.timeout);
    });
    QObject::connect(&socket, &QSslSocket::readyRead, &loop, [this] {
      if (done_) return;
      idle_->start(settings_.timeout);
      take();
    });
    QObject::connect(&socket, &QSslSocket::disconnected, &loop, [this] { ended(); });
    QObject::connect(&socket, &QSslSocket::errorOccurred, &loop,
                     [this](QAbstractSocket::SocketError error) { failed(error); });

    const int port = url_.port(443);
    socket.connectToHostEncrypted(url_.host(), static_cast<quint16>(port));
    connect_limit.start(settings_.timeout);
    if (!done_) loop.exec();
    socket.abort();
    return hop_;
  }

 private:
  enum class Body { none, length, chunked, until_close };

  void send_request() {
    QByteArray target = url_.path(QUrl::FullyEncoded).toUtf8();
    if (target.isEmpty()) target = "/";
    if (url_.hasQuery()) target += "?" + url_.query(QUrl::FullyEncoded).toUtf8();
    QByteArray host = url_.host(QUrl::FullyEncoded).toUtf8();
    if (url_.port() != -1) host += ":" + QByteArray::number(url_.port());
    socket_->write("GET " + target + " HTTP/1.1\r\nHost: " + host +
                   "\r\nUser-Agent: ZPX-env\r\nAccept-Encoding: identity\r\n"
                   "Connection: close\r\n\r\n");
  }

  void finish() {
    done_ = true;
    idle_->stop();
    loop_->quit();
  }

  void fail(Failure failure, const std::string& text) {
    if (done_) return;
    hop_.failure.emplace(failure, "download failed: " + text, text);
    finish();
  }

  void time_out() {
    if (done_) return;
    const std::string waited = duration_text(settings_.timeout);
    hop_.failure.emplace(
        Failure::timeout,
        "no answer from the update server for " + waited + ": " + url_.toString().toStdString(),
        waited);
    finish();
  }

  void failed(QAbstractSocket::SocketError error) {
    if (done_) return;
    if (error == QAbstractSocket::RemoteHostClosedError) {
      ended();
      return;
    }
    const bool certificate = error == QAbstractSocket::SslHandshakeFailedError ||
                             error == QAbstractSocket::SslInvalidUserDataError;
    fail(certificate ? Failure::certificate : Failure::no_connection,
         socket_->errorString().toStdString());
  }

  // The server closed the connection.
  void ended() {
    if (done_) return;
    take();
    if (done_) return;
    if (body_ == Body::until_close && !in_head_) {
      finish();
    } else if (body_ == Body::length) {
      fail(Failure::connection_closed, "the body ended after " + std::to_string(got_) + " of " +
                                           std::to_string(length_) + " bytes");
    } else if (body_ == Body::chunked) {
      fail(Failure::connection_closed, "the body ended inside a chunk");
    } else {
      fail(Failure::connection_closed, "Connection closed");
    }
  }

  void take() {
    buffer_ += socket_->readAll();
    if (in_head_) read_head();
    if (in_head_) return;
    while (!done_ && !buffer_.isEmpty()) {
      if (body_ == Body::chunked) {
        if (!read_chunked()) break;
      } else {
        read_plain();
      }
    }
  }

  void read_head() {
    const qsizetype end = buffer_.indexOf("\r\n\r\n");
    if (end < 0) {
      if (buffer_.size() > kMaxHeadBytes)
        fail(Failure::connection_closed, "the answer's head is too long");
      return;
    }
    const QList<QByteArray> lines = buffer_.left(end).split('\n');
    buffer_.remove(0, end + 4);
    in_head_ = false;
    const QList<QByteArray> status_line = lines.front().trimmed().split(' ');
    bool ok = status_line.size() >= 2 && status_line[0].startsWith("HTTP/1.");
    hop_.status = ok ? status_line[1].toInt(&ok) : 0;
    if (!ok) {
      fail(Failure::connection_closed, "the answer is not HTTP");
      return;
    }
    std::optional<QByteArray> length_text;
    bool chunked = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
      const QByteArray line = lines[i].trimmed();
      const qsizetype colon = line.indexOf(':');
      if (colon <= 0) continue;
      const QByteArray name = line.left(colon).trimmed().toLower();
      const QByteArray value = line.mid(colon + 1).trimmed();
      if (name == "content-length") {
        // Repeated lengths must agree.
        if (length_text && *length_text != value)
          length_text = "several";
        else
          length_text = value;
      } else if (name == "transfer-encoding") {
        chunked = value.toLower().endsWith("chunked");
      } else if (name == "location") {
        hop_.location = QUrl(QString::fromUtf8(value));
      }
    }
    const bool success = hop_.status >= 200 && hop_.status <= 299;
    if (!success) {
      // A redirect's or an error's body is never read.
      finish();
      return;
    }
    if (chunked) {
      body_ = Body::chunked;
    } else if (length_text) {
      const std::optional<qint64> length = byte_count(*length_text);
      if (!length) {
        fail(Failure::connection_closed,
             "the server sent an invalid Content-Length: " + length_text->toStdString());
        return;
      }
      body_ = Body::length;
      length_ = *length;
      known_length_ = *length;
      if (length_ == 0) {
        finish();
        return;
      }
    } else {
      body_ = Body::until_close;
    }
  }

  bool keep(const char* data, qint64 size) {
    got_ += size;
    if (!file_.write(data, size, known_length_)) {
      hop_.file_failed = true;
      finish();
      return false;
    }
    return true;
  }

  void read_plain() {
    qint64 size = buffer_.size();
    if (body_ == Body::length) size = std::min<qint64>(size, length_ - got_);
    if (!keep(buffer_.constData(), size)) return;
    buffer_.remove(0, size);
    if (body_ == Body::length && got_ == length_) {
      buffer_.clear();
      finish();
    }
  }

  // False when more bytes must come first.
  bool read_chunked() {
    if (chunk_left_ > 0) {
      const qint64 size = std::min<qint64>(buffer_.size(), chunk_left_);
      if (!keep(buffer_.constData(), size)) return false;
      buffer_.remove(0, size);
      chunk_left_ -= size;
      if (chunk_left_ == 0) chunk_left_ = -2;  // its CR LF next
      return true;
    }
    const qsizetype end = buffer_.indexOf("\r\n");
    if (end < 0) {
      if (buffer_.size() > kMaxChunkLineBytes)
        fail(Failure::connection_closed, "a chunk size line is too long");
      return false;
    }
    const QByteArray line = buffer_.left(end);
    buffer_.remove(0, end + 2);
    if (chunk_left_ == -2) {
      if (!line.isEmpty())
        fail(Failure::connection_closed, "a chunk does not end where its size says");
      chunk_left_ = -1;
      return true;
    }
    if (trailers_) {
      if (line.isEmpty()) finish();
      return true;
    }
    const std::optional<qint64> size = chunk_size(line);
    if (!size) {
      fail(Failure::connection_closed,
           "the server sent an invalid chunk size: " + line.left(40).toStdString());
      return false;
    }
    if (*size == 0) {
      trailers_ = true;
    } else {
      chunk_left_ = *size;
    }
    return true;
  }

  QUrl url_;
  const DownloadSettings& settings_;
  PackageFile& file_;
  QSslSocket* socket_ = nullptr;
  QEventLoop* loop_ = nullptr;
  QTimer* idle_ = nullptr;
  Hop hop_;
  bool done_ = false;
  bool in_head_ = true;
  Body body_ = Body::none;
  QByteArray buffer_;
  qint64 length_ = 0;
  std::optional<qint64> known_length_;
  qint64 got_ = 0;
  qint64 chunk_left_ = -1;  // -1: a size line next; -2: a chunk's CR LF next
  bool trailers_ = false;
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
  QUrl at(QString::fromStdString(url));
  for (int hop = 0; hop < kMaxHops; ++hop) {
    if (!is_https(at)) {
      const std::string text = "not an HTTPS address: " + at.toString().toStdString();
      throw UpdateError(Failure::certificate, "download failed: " + text, text);
    }
    const Hop answer = HopReader(at, settings, package).run();
    if (answer.file_failed) package.throw_failure();
    if (answer.failure) throw *answer.failure;
    if (is_redirect(answer.status) && answer.location.isValid() && !answer.location.isEmpty()) {
      at = at.resolved(answer.location);
      continue;
    }
    if (answer.status < 200 || answer.status > 299) {
      throw UpdateError(Failure::http_status,
                        "download failed: the server answered " + std::to_string(answer.status) +
                            " for " + at.toString().toStdString(),
                        "HTTP " + std::to_string(answer.status));
    }
    package.close();
    return;
  }
  throw UpdateError(Failure::no_connection, "download failed: more than 20 redirects",
                    "more than 20 redirects");
}

}  // namespace zpx::update
