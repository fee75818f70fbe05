#include "core/singleInstance.h"

#include <QCryptographicHash>
#include <QDataStream>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include "core/appContext.h"
#include "core/betaStuff.h"
#include "core/logger.h"

namespace quillet {

namespace {

// A request is a 32-bit length, then that many bytes: a 32-bit count and the file paths as
// QDataStream strings. The answer is "+".
constexpr quint32 maxRequestBytes = 1 << 20;
constexpr quint32 maxFiles = 10000;
constexpr int requestMilliseconds = 10000;
constexpr int retryMilliseconds = 100;
constexpr auto streamVersion = QDataStream::Qt_6_4;

void logLine(int level, const QString& text) {
  if (auto* l = theApp().theLog) l->log(level, QStringLiteral("singleInstance"), text);
}

QString baseName(const QString& creator) {
  QString name;
  for (QChar c : creator)
    if (c.isLetterOrNumber() && c.unicode() < 128) name += c.toUpper();
  return name.isEmpty() ? QStringLiteral("QUILLET") : name;
}

// The socket lives beside the lock, unless the path is too long for a Unix socket address; then
// it gets a name of its own in the temporary folder, made from the folder's path.
QString socketName(const QString& folder, const QString& base) {
  const QString path = folder + u'/' + base + QStringLiteral(".socket");
  if (QFile::encodeName(path).size() <= 100) return path;
  const QByteArray digest =
      QCryptographicHash::hash(QFile::encodeName(folder), QCryptographicHash::Sha256).toHex();
  return QStringLiteral("quillet5-%1-%2").arg(base, QString::fromLatin1(digest.left(24)));
}

QByteArray encodeRequest(const QStringList& files) {
  QByteArray payload;
  QDataStream out(&payload, QIODevice::WriteOnly);
  out.setVersion(streamVersion);
  out << quint32(files.size());
  for (const QString& file : files) out << file;
  QByteArray frame;
  QDataStream head(&frame, QIODevice::WriteOnly);
  head << quint32(payload.size());
  return frame + payload;
}

// The files of a complete payload; false when it is malformed.
bool decodeRequest(const QByteArray& payload, QStringList& files) {
  QDataStream in(payload);
  in.setVersion(streamVersion);
  quint32 count = 0;
  in >> count;
  if (in.status() != QDataStream::Ok || count > maxFiles) return false;
  for (quint32 i = 0; i < count; ++i) {
    QString file;
    in >> file;
    if (in.status() != QDataStream::Ok) return false;
    files << file;
  }
  return in.atEnd();
}

}  // namespace

singleInstance::singleInstance(const QString& folder, QObject* parent)
    : QObject(parent), folder_(QDir(folder).absolutePath()) {}

singleInstance::~singleInstance() = default;

bool singleInstance::holdsLock() const { return server_ != nullptr; }

bool singleInstance::macProcessSameCreatorRunning(const QString& creator,
                                                  const QStringList& files) {
  if (holdsLock()) return false;
  if (!QFileInfo(folder_).isDir()) {
    if (!QDir().mkpath(folder_)) {
      logLine(2, QStringLiteral("cannot make the folder %1").arg(folder_));
      return false;
    }
    QFile::setPermissions(folder_, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
  }
  const QString base = baseName(creator);
  auto lock = std::make_unique<QLockFile>(folder_ + u'/' + base + QStringLiteral(".lock"));
  // Held for the whole run: only a dead holder makes a lock stale, never its age.
  lock->setStaleLockTime(0);
  if (!lock->tryLock(0)) {
    if (lock->error() != QLockFile::LockFailedError) {
      logLine(2, QStringLiteral("cannot take the lock in %1").arg(folder_));
      return false;
    }
    QStringList absolute;
    for (const QString& file : files)
      if (!file.isEmpty()) absolute << QDir::current().absoluteFilePath(file);
    if (!handOff(socketName(folder_, base), absolute))
      logLine(2, QStringLiteral("another copy runs but did not answer"));
    return true;
  }
  lock_ = std::move(lock);
  if (!listen(socketName(folder_, base)))
    logLine(2, QStringLiteral("cannot listen for later launches"));
  return false;
}

bool singleInstance::listen(const QString& name) {
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  // Whoever listened here before has gone, or we would not hold the lock.
  if (!server->listen(name)) {
    QLocalServer::removeServer(name);
    if (!server->listen(name)) return false;
  }
  connect(server.get(), &QLocalServer::newConnection, this,
          betaStuff::guardedSlot([this] { acceptConnections(); }));
  server_ = std::move(server);
  return true;
}

void singleInstance::acceptConnections() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::readyRead, this,
            betaStuff::guardedSlot([this, socket] { readRequest(socket); }));
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    // A launch that connects and says nothing is not waited for.
    QTimer::singleShot(requestMilliseconds, socket, [socket] { socket->abort(); });
    readRequest(socket);
  }
}

void singleInstance::readRequest(QLocalSocket* socket) {
  if (socket->property("done").toBool() || socket->bytesAvailable() < qint64(sizeof(quint32)))
    return;
  QDataStream head(socket->peek(sizeof(quint32)));
  quint32 length = 0;
  head >> length;
  if (length > maxRequestBytes) {
    socket->abort();
    return;
  }
  if (socket->bytesAvailable() < qint64(sizeof(quint32) + length)) return;
  socket->read(sizeof(quint32));
  QStringList files;
  if (!decodeRequest(socket->read(length), files)) {
    socket->abort();
    return;
  }
  socket->setProperty("done", true);
  socket->write("+");
  socket->flush();
  socket->disconnectFromServer();
  emit showRequested(files);
}

bool singleInstance::handOff(const QString& name, const QStringList& files) {
  QLocalSocket socket;
  QEventLoop loop;
  bool connected = false, answered = false;
  QTimer deadline;
  deadline.setSingleShot(true);
  connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
  connect(&socket, &QLocalSocket::connected, &loop, [&] {
    connected = true;
    socket.write(encodeRequest(files));
  });
  connect(&socket, &QLocalSocket::readyRead, &loop, [&] {
    answered = socket.read(1) == "+";
    loop.quit();
  });
  connect(&socket, &QLocalSocket::disconnected, &loop, &QEventLoop::quit);
  // The running copy may be between taking the lock and listening: try again for a while.
  connect(&socket, &QLocalSocket::errorOccurred, &loop, [&] {
    if (connected) return loop.quit();
    QTimer::singleShot(retryMilliseconds, &loop, [&] {
      socket.abort();
      socket.connectToServer(name);
    });
  });
  deadline.start(handOffMilliseconds);
  socket.connectToServer(name);
  if (!answered && deadline.isActive()) loop.exec();
  return answered;
}

}  // namespace quillet
