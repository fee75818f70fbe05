// A host of the office network that holds no pass phrase and means no good, for the program's
// lab tests, run inside a lab namespace. It speaks only what needs no pass phrase:
//   hostileLabPeer hellos TARGET COUNT SECONDS [SOURCE...]
//     sends TARGET (port 3484, never a broadcast) COUNT UDP hellos, each from a new name
//     ("fake1", "fake2", ...) with the server flag "s", spread evenly over SECONDS, from each
//     SOURCE address in turn (the host's own address without any); nothing listens here for the
//     pings they bring. Prints "sent COUNT".
//   hostileLabPeer hold TARGET EACH SECONDS SOURCE...
//     opens EACH TCP connections from every SOURCE address to TARGET (port 3484) and leaves
//     them idle; whatever TARGET closes (or refuses) is opened again a second later, for
//     SECONDS.
//     Prints "held N opened M refused R" at the end: N open then, M opened in all, R answered
//     with a refusal.
//   hostileLabPeer play TARGET FILE RATE EACH SECONDS SOURCE...
//     as "hold", but writes the bytes of FILE (a recorded exchange) on each connection at RATE
//     bytes a second, and opens again at once whatever TARGET closes.
// Exits 0 when done, 2 on a usage error.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kPort = 3484;

using steady = std::chrono::steady_clock;

bool toAddress(const char* text, int port, sockaddr_in& out) {
  out = {};
  out.sin_family = AF_INET;
  out.sin_port = htons(static_cast<uint16_t>(port));
  return ::inet_pton(AF_INET, text, &out.sin_addr) == 1;
}

int hellos(const char* target, int count, double seconds, const std::vector<const char*>& sources) {
  sockaddr_in to{};
  if (!toAddress(target, kPort, to) || count < 1) return 2;
  // One socket for each source address, or one on the host's own address.
  std::vector<int> fds;
  for (size_t k = 0; k < std::max<size_t>(sources.size(), 1); ++k) {
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    if (fd < 0) return 2;
    fds.push_back(fd);
    sockaddr_in from{};
    if (!sources.empty() && (!toAddress(sources[k], 0, from) ||
                             ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0)) {
      std::fprintf(stderr, "cannot send from %s\n", sources[k]);
      return 2;
    }
  }
  const auto start = steady::now();
  for (int i = 0; i < count; ++i) {
    const auto due = start + std::chrono::duration<double>(seconds * i / count);
    std::this_thread::sleep_until(due);
    const std::string datagram =
        "hello\r\nfake" + std::to_string(i + 1) + "\r\nlinux\r\n5.0\r\ns\r\n";
    ::sendto(fds[size_t(i) % fds.size()], datagram.data(), datagram.size(), 0,
             reinterpret_cast<sockaddr*>(&to), sizeof to);
  }
  for (int fd : fds) ::close(fd);
  std::printf("sent %d\n", count);
  return 0;
}

// One held connection: its source address and its socket (-1 while it waits to be opened).
struct held {
  sockaddr_in from;
  int fd = -1;
  steady::time_point reopen{};  // not before
  bool connected = false;
  bool counted = false;        // its refusal was counted
  steady::time_point since{};  // connected
  size_t sent = 0;             // bytes of the recording written
};

// What is played on every connection, and at what pace; nothing for idle ones.
struct recording {
  std::string bytes;
  double rate = 0;  // bytes a second
  std::chrono::milliseconds reopen{1000};
};

// Writes what is due of `r` on `h`, connected at h.since.
void play(held& h, const recording& r) {
  const double seconds = std::chrono::duration<double>(steady::now() - h.since).count();
  const size_t due = std::min(r.bytes.size(), static_cast<size_t>(r.rate * seconds));
  if (due <= h.sent) return;
  const ssize_t n = ::send(h.fd, r.bytes.data() + h.sent, due - h.sent, MSG_NOSIGNAL);
  if (n > 0) h.sent += static_cast<size_t>(n);
}

int open(held& h, const sockaddr_in& to) {
  h.fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
  h.connected = false;
  h.counted = false;
  if (h.fd < 0) return -1;
  const int one = 1;
  ::setsockopt(h.fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(h.fd, reinterpret_cast<const sockaddr*>(&h.from), sizeof h.from) != 0 ||
      (::connect(h.fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0 &&
       errno != EINPROGRESS)) {
    ::close(h.fd);
    h.fd = -1;
    return -1;
  }
  return 0;
}

int hold(const char* target, int each, double seconds, const std::vector<const char*>& sources,
         const recording& r) {
  sockaddr_in to{};
  if (!toAddress(target, kPort, to) || each < 1 || sources.empty()) return 2;
  std::vector<held> conns;
  for (const char* source : sources) {
    sockaddr_in from{};
    if (!toAddress(source, 0, from)) return 2;
    for (int i = 0; i < each; ++i) conns.push_back({from});
  }
  long opened = 0, refused = 0;
  const auto end = steady::now() + std::chrono::duration<double>(seconds);
  std::vector<pollfd> polls(conns.size());
  while (steady::now() < end) {
    const auto now = steady::now();
    for (held& h : conns) {
      if (h.fd < 0 && now >= h.reopen && open(h, to) == 0) ++opened;
      if (h.fd >= 0 && h.connected && !r.bytes.empty()) play(h, r);
    }
    for (size_t i = 0; i < conns.size(); ++i)
      polls[i] = {conns[i].fd, short(conns[i].connected ? POLLIN : POLLOUT), 0};
    if (::poll(polls.data(), polls.size(), 50) < 0) continue;  // a slot at -1 is passed over
    for (size_t i = 0; i < conns.size(); ++i) {
      held& h = conns[i];
      if (h.fd < 0 || polls[i].revents == 0) continue;
      bool over = (polls[i].revents & (POLLERR | POLLHUP)) != 0;
      if (!over && !h.connected) {
        int error = 0;
        socklen_t length = sizeof error;
        ::getsockopt(h.fd, SOL_SOCKET, SO_ERROR, &error, &length);
        if (error == 0) {
          h.connected = true;
          h.since = steady::now();
          h.sent = 0;
        } else {
          over = true;
        }
      } else if (!over) {
        char buffer[512];
        const ssize_t n = ::recv(h.fd, buffer, sizeof buffer, 0);
        if (n > 0 && buffer[0] == '-' && !h.counted) {
          h.counted = true;
          ++refused;
        }
        // A refusal is read and the connection kept, as long as the program keeps it.
        if (n == 0 || (n < 0 && errno != EAGAIN)) over = true;
      }
      if (over) {
        ::close(h.fd);
        h.fd = -1;
        h.reopen = steady::now() + r.reopen;
      }
    }
  }
  long open = 0;
  for (held& h : conns)
    if (h.fd >= 0) {
      open += h.connected;
      ::close(h.fd);
    }
  std::printf("held %ld opened %ld refused %ld\n", open, opened, refused);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // Only inside a lab namespace (tools/lab exec sets it): never on the host's own network.
  if (const char* peer = std::getenv("QUILLET_LAB_PEER"); !peer || !*peer) {
    std::fprintf(stderr, "hostileLabPeer runs only as a lab peer (tools/lab exec)\n");
    return 2;
  }
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "hellos" && argc >= 5)
    return hellos(argv[2], std::atoi(argv[3]), std::atof(argv[4]),
                  std::vector<const char*>(argv + 5, argv + argc));
  if (mode == "hold" && argc >= 6)
    return hold(argv[2], std::atoi(argv[3]), std::atof(argv[4]),
                std::vector<const char*>(argv + 5, argv + argc), recording{});
  if (mode == "play" && argc >= 8) {
    recording r{{}, std::atof(argv[4]), std::chrono::milliseconds(0)};
    std::ifstream file(argv[3], std::ios::binary);
    r.bytes.assign(std::istreambuf_iterator<char>(file), {});
    if (r.bytes.empty() || r.rate <= 0) return 2;
    return hold(argv[2], std::atoi(argv[5]), std::atof(argv[6]),
                std::vector<const char*>(argv + 7, argv + argc), r);
  }
  std::fprintf(stderr,
               "usage: hostileLabPeer hellos TARGET COUNT SECONDS [SOURCE...]\n"
               "       hostileLabPeer hold TARGET EACH SECONDS SOURCE...\n"
               "       hostileLabPeer play TARGET FILE RATE EACH SECONDS SOURCE...\n");
  return 2;
}
