#pragma once
// One running copy of the program per storage folder. The first copy takes a lock file in the
// folder and listens on a local socket beside it; a later launch finds the lock taken, hands its
// files to the running copy over that socket, and quits. The running copy reports the hand-over
// with showRequested, upon which it shows itself.
//
// This is how "another process of the same creator is running" is told on Linux, where programs
// carry no creator codes: a process counts as another copy exactly when it holds the lock. The
// program's own process never counts.
//
// Main thread only; needs a running event loop for later launches to be heard.
#include <QObject>
#include <QString>
#include <QStringList>
#include <memory>

class QLockFile;
class QLocalServer;
class QLocalSocket;

namespace quillet {

class singleInstance : public QObject {
  Q_OBJECT

 public:
  // `folder` is the storage folder; it is made, private to the user (0700), when missing.
  explicit singleInstance(const QString& folder, QObject* parent = nullptr);
  ~singleInstance() override;
  singleInstance(const singleInstance&) = delete;
  singleInstance& operator=(const singleInstance&) = delete;

  // True when another copy of the program (of `creator`, letter case aside) runs on this
  // folder: it has been handed `files` (made absolute against this process's working folder)
  // and asked to show itself, and the caller should quit. False when no other copy runs: this
  // object then holds the lock until it is destroyed and reports later launches. Also false,
  // after a log line, when the lock cannot be taken at all (an unwritable folder), so that the
  // program still starts.
  bool macProcessSameCreatorRunning(const QString& creator, const QStringList& files = {});

  // Whether this object holds the lock and listens for later launches.
  bool holdsLock() const;

  // How long a later launch tries to reach the running copy before it gives up.
  static constexpr int handOffMilliseconds = 3000;

 signals:
  // A later launch asked this copy to show itself and attach `files` (possibly none).
  void showRequested(const QStringList& files);

 private:
  bool listen(const QString& name);
  void acceptConnections();
  void readRequest(QLocalSocket* socket);
  static bool handOff(const QString& name, const QStringList& files);

  QString folder_;
  std::unique_ptr<QLockFile> lock_;
  std::unique_ptr<QLocalServer> server_;
};

}  // namespace quillet
