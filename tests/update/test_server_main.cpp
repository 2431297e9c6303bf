// A small HTTP(S) server on 127.0.0.1 for the update tests, in its own process so that the
// test process decides alone whether a QCoreApplication exists.
//
//   update_test_server <root> tls <certificate chain> <key> [port] | plain | silent
//
// Listens on the given port, else on a free one. Prints the port on a line, then serves until
// its standard input closes. A request for /p is logged to <root>/requests.log and answered
// with the raw bytes of <root>/www/p@n for the n-th request of /p when that file exists, else
// of <root>/www/p, else with a 404. When
// <root>/www/p.pieces exists it holds a pause in milliseconds: the answer goes out in five
// pieces with that pause between them. The server closes a connection itself only when
// <root>/www/p.close exists, after the answer; otherwise an answer shorter than its
// Content-Length stalls. "silent" accepts and never reads or answers.

#include <unistd.h>

#include <cstdio>
#include <memory>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QSocketNotifier>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslServer>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

namespace {

constexpr int kPieces = 5;

QByteArray file_bytes(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly)) return {};
  return file.readAll();
}

class Responder {
 public:
  explicit Responder(QString root) : root_(std::move(root)) {}

  void serve(QTcpSocket* socket) {
    QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { on_data(socket); });
    QObject::connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
    on_data(socket);
  }

 private:
  void on_data(QTcpSocket* socket) {
    QByteArray& buffer = buffers_[socket];
    buffer += socket->readAll();
    for (qsizetype end; (end = buffer.indexOf("\r\n\r\n")) >= 0;) {
      const QByteArray head = buffer.left(end);
      buffer.remove(0, end + 4);
      respond(socket, head);
    }
  }

  void respond(QTcpSocket* socket, const QByteArray& head) {
    log(head);
    const QList<QByteArray> request_line = head.left(head.indexOf("\r\n")).split(' ');
    const QString path = request_line.size() >= 2 ? QString::fromUtf8(request_line[1]) : "";
    if (!path.startsWith('/') || path.contains("..")) {
      socket->write("HTTP/1.1 400 Bad Request\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    const int n = ++counts_[path];
    const QString base = root_ + "/www" + path;
    const QString numbered = base + "@" + QString::number(n);
    const QString file = QFile::exists(numbered) ? numbered : base;
    if (!QFile::exists(file)) {
      socket->write("HTTP/1.1 404 Not Found\r\nContent-Length: 0\r\n\r\n");
      return;
    }
    const QByteArray answer = file_bytes(file);
    if (QFile::exists(base + ".pieces")) {
      send_in_pieces(socket, answer, file_bytes(base + ".pieces").trimmed().toInt());
    } else {
      socket->write(answer);
    }
    if (QFile::exists(base + ".close")) socket->disconnectFromHost();
  }

  static void send_in_pieces(QTcpSocket* socket, const QByteArray& answer, int pause_ms) {
    const qsizetype size = (answer.size() + kPieces - 1) / kPieces;
    for (int i = 0; i < kPieces; ++i) {
      QTimer::singleShot(i * pause_ms, socket,
                         [socket, piece = answer.mid(i * size, size)] { socket->write(piece); });
    }
  }

  void log(const QByteArray& head) {
    QFile file(root_ + "/requests.log");
    if (file.open(QIODevice::Append)) file.write(head + "\r\n\r\n");
  }

  QString root_;
  QHash<QString, int> counts_;
  QHash<QTcpSocket*, QByteArray> buffers_;
};

std::unique_ptr<QTcpServer> make_server(const QStringList& args, Responder& responder) {
  const QString mode = args.value(2);
  if (mode == "tls") {
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setLocalCertificateChain(QSslCertificate::fromPath(args.value(3)));
    ssl.setPrivateKey(QSslKey(file_bytes(args.value(4)), QSsl::Ec));
    auto server = std::make_unique<QSslServer>();
    server->setSslConfiguration(ssl);
    QObject::connect(server.get(), &QTcpServer::pendingConnectionAvailable, server.get(),
                     [s = server.get(), &responder] {
                       while (QTcpSocket* socket = s->nextPendingConnection())
                         responder.serve(socket);
                     });
    return server;
  }
  auto server = std::make_unique<QTcpServer>();
  if (mode == "plain") {
    QObject::connect(server.get(), &QTcpServer::newConnection, server.get(),
                     [s = server.get(), &responder] {
                       while (QTcpSocket* socket = s->nextPendingConnection())
                         responder.serve(socket);
                     });
  } else if (mode != "silent") {
    return nullptr;
  }
  return server;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication app(argc, argv);
  const QStringList args = app.arguments();
  Responder responder(args.value(1));
  std::unique_ptr<QTcpServer> server = make_server(args, responder);
  const quint16 port = args.value(2) == "tls" ? args.value(5).toUShort() : 0;
  if (!server || !server->listen(QHostAddress::LocalHost, port)) {
    std::fprintf(stderr, "update_test_server: cannot serve: %s\n", qPrintable(args.join(' ')));
    return 2;
  }
  std::printf("%d\n", server->serverPort());
  std::fflush(stdout);

  QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
  QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
    char byte;
    if (read(STDIN_FILENO, &byte, 1) <= 0) app.quit();
  });
  return app.exec();
}
