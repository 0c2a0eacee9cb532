// A small HTTP server on 127.0.0.1 for tests of downloads: fixed answers by path, one request per connection.
#pragma once

#include <QByteArray>
#include <QMap>
#include <QTcpServer>
#include <QTcpSocket>

namespace zant {

// Answers HTTP requests from a table of fixed answers, keyed by the path in the request line. A
// new connection gets its own readyRead handler, which gathers bytes per socket until the blank
// line after the headers, then replies and closes. It works through signals, so the thread that
// owns the server must run its event loop while a client waits.
class TLocalHttpServer : public QTcpServer {
 public:
  struct TAnswer {
    int status = 200;
    QByteArray body;
    QByteArray extraHeaders;  // each line ending in \r\n
    bool neverAnswer = false;
  };

  TLocalHttpServer() {
    listen(QHostAddress::LocalHost, 0);
    connect(this, &QTcpServer::newConnection, this, [this] {
      while (QTcpSocket* socket = nextPendingConnection()) {
        connect(socket, &QTcpSocket::readyRead, socket, [this, socket] { Serve(socket); });
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
      }
    });
  }

  QString Url(const QString& path) const { return QStringLiteral("http://127.0.0.1:%1%2").arg(serverPort()).arg(path); }
  void Set(const QByteArray& path, TAnswer answer) { m_answers[path] = std::move(answer); }
  int Requests() const { return m_requests; }

 private:
  void Serve(QTcpSocket* socket) {
    QByteArray& buffer = m_buffers[socket];
    buffer += socket->readAll();
    if (!buffer.contains("\r\n\r\n")) return;
    ++m_requests;
    // The path, "/page" in "GET /page HTTP/1.1", is taken out before the next line removes the
    // entry that buffer refers to.
    QByteArray path = buffer.split(' ').value(1);
    m_buffers.remove(socket);
    TAnswer answer = m_answers.value(path, TAnswer{404, "not here", {}, false});
    // The socket stays open, so the client has to run into its own timeout; the request is already
    // counted.
    if (answer.neverAnswer) return;
    QByteArray reply = "HTTP/1.1 " + QByteArray::number(answer.status) + " X\r\n" + answer.extraHeaders +
                       "Content-Length: " + QByteArray::number(answer.body.size()) +
                       "\r\nConnection: close\r\n\r\n" + answer.body;
    socket->write(reply);
    socket->disconnectFromHost();
  }

  QMap<QByteArray, TAnswer> m_answers;
  QMap<QTcpSocket*, QByteArray> m_buffers;
  int m_requests = 0;
};

}  // namespace zant
