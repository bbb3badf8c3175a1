/*
 * Runs the canned HTTP server on the local address. Each accepted connection gathers bytes until
 * the request head ends with a blank line; answer() then records the path, looks up the reply
 * served for it and writes status, headers and body before closing. Slow replies are split into
 * pieces sent from timers. closedPort finds a free local port by listening on one and closing it
 * again.
 */
#include "local_http_server.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace hm::test {

LocalHttpServer::LocalHttpServer() {
  // Port 0 lets the system pick a free port; base() reads it back.
  EXPECT_TRUE(server_.listen(QHostAddress::LocalHost, 0));
  connect(&server_, &QTcpServer::newConnection, this, [this] {
    while (QTcpSocket* socket = server_.nextPendingConnection()) {
      socket->setParent(this);
      // Each socket has its own head buffer, freed when the socket is destroyed; sockets are
      // children of this server object, so they go with it at the latest.
      auto* head = new QByteArray;
      connect(socket, &QObject::destroyed, [head] { delete head; });
      connect(socket, &QTcpSocket::readyRead, this, [this, socket, head] {
        // Bytes after the blank line are ignored, so each connection gets a single answer.
        if (head->contains("\r\n\r\n")) return;  // answered already
        *head += socket->readAll();
        if (head->contains("\r\n\r\n")) answer(socket, *head);
      });
    }
  });
}

QString LocalHttpServer::base() const {
  return QStringLiteral("http://127.0.0.1:%1/").arg(server_.serverPort());
}

void LocalHttpServer::serve(const QString& path, const Reply& reply) { replies_[path] = reply; }

void LocalHttpServer::answer(QTcpSocket* socket, const QByteArray& head) {
  // A request line such as "GET /a%20b HTTP/1.1" splits on spaces into three parts; part 1,
  // "/a%20b", is kept raw and also decoded to "/a b".
  const QList<QByteArray> requestLine = head.left(head.indexOf("\r\n")).split(' ');
  const QString path =
      requestLine.size() >= 2 ? QUrl::fromPercentEncoding(requestLine[1]) : QString();
  requests << path;
  rawRequests << (requestLine.size() >= 2 ? QString::fromLatin1(requestLine[1]) : QString());
  if (onRequest) onRequest(path);
  const auto it = replies_.constFind(path);
  const Reply reply = it != replies_.constEnd() ? *it : Reply::of(404, "not here");
  // Nothing is written and the connection stays open until the client or the server closes it.
  if (reply.never) return;
  QByteArray out = "HTTP/1.1 " + QByteArray::number(reply.status) + " Canned\r\n" +
                   "Content-Type: application/octet-stream\r\n";
  if (reply.sizeKnown) out += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
  if (!reply.location.isEmpty()) out += "Location: " + reply.location + "\r\n";
  out += "Connection: close\r\n\r\n";
  // A chunk count below 1 is taken as 1.
  const int chunks = std::max(1, reply.chunks);
  if (chunks == 1) {
    out += reply.body;
    socket->write(out);
    socket->disconnectFromHost();
    return;
  }
  // A slow source: the pieces follow one another from timers, a fixed number of them.
  socket->write(out);
  // Pieces are the rounded-up share: 10 bytes in 3 pieces go as 4, 4 and 2; 4000 in 8 go as 500
  // each.
  const qsizetype piece = (reply.body.size() + chunks - 1) / chunks;
  for (int i = 0; i < chunks; ++i) {
    const QByteArray part = reply.body.mid(i * piece, piece);
    const bool last = i == chunks - 1;
    // Piece i is sent after (i + 1) delays, e.g. 8 pieces 80 ms apart end at 640 ms; the timers
    // are bound to the socket, so none fires after it is gone.
    QTimer::singleShot((i + 1) * reply.chunkDelayMs, socket, [socket, part, last] {
      socket->write(part);
      if (last) socket->disconnectFromHost();
    });
  }
}

quint16 closedPort() {
  QTcpServer probe;
  EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
  // The port is free only from the close onward; nothing holds it afterwards.
  const quint16 port = probe.serverPort();
  probe.close();
  return port;
}

}  // namespace hm::test
