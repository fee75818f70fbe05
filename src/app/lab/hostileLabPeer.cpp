// A host of the office network that holds no pass phrase and means no good, for the program's
// lab tests, run inside a lab namespace. It speaks only what needs no pass phrase:
//   hostileLabPeer hellos TARGET COUNT SECONDS [SOURCE...]
//     sends TARGET (port 3484, never a broadcast) COUNT UDP hellos, each from a new name
//     ("fake1", "fake2", ...) with the server flag "s", spread evenly over SECONDS, from each
//     SOURCE address in turn (the host's own address without any); nothing listens here for the
//     pings they bring. Prints "sent COUNT".
//   hostileLabPeer silent TARGET SECONDS AGAIN SOURCE...
//     listens on port 3484 at every SOURCE address, takes every connection and never answers
//     (keeps it until its caller closes it), and sends TARGET one UDP hello from each SOURCE,
//     each a new name with the server flag "s" as "hellos" does, at once and, when AGAIN is
//     more than 0, again AGAIN seconds later; for SECONDS. Prints "sent N" after each round of
//     hellos, "taken N" at each of the first ten connections taken and every hundredth (N so
//     far), and "taken N in all" at the end;
//   hostileLabPeer claim TARGET SECONDS NAMES SOURCE...
//     as "silent" with AGAIN 0, but the hello from the k-th SOURCE names the k-th of NAMES
//     (joined by ","), as a member (no server flag): the host claims the names of members
//     TARGET knows;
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

#include "transport/lab/labToolUsage.h"

namespace {

constexpr int kPort = 3484;

using steady = std::chrono::steady_clock;

bool toAddress(const char* text, int port, sockaddr_in& out) {
  out = {};
  out.sin_family = AF_INET;
  out.sin_port = htons(static_cast<uint16_t>(port));
  return ::inet_pton(AF_INET, text, &out.sin_addr) == 1;
}

// One socket of `type` on each source address (on `port`), or one on the host's own address
// when there are none; empty when one cannot be had.
std::vector<int> socketsAt(const std::vector<const char*>& sources, int type, int port) {
  std::vector<int> fds;
  for (size_t k = 0; k < std::max<size_t>(sources.size(), 1); ++k) {
    const int fd = ::socket(AF_INET, type, 0);
    sockaddr_in from{};
    if (fd >= 0) fds.push_back(fd);
    if (fd < 0 ||
        (!sources.empty() && (!toAddress(sources[k], port, from) ||
                              ::bind(fd, reinterpret_cast<sockaddr*>(&from), sizeof from) != 0))) {
      std::fprintf(stderr, "cannot use %s\n", sources.empty() ? "a socket" : sources[k]);
      for (int open : fds) ::close(open);
      return {};
    }
  }
  return fds;
}

// A hello in `name`, a server's when `server`.
void sayHelloAs(int fd, const sockaddr_in& to, const std::string& name, bool server) {
  const std::string datagram =
      "hello\r\n" + name + "\r\nlinux\r\n5.0\r\n" + (server ? "s" : "") + "\r\n";
  ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to),
           sizeof to);
}

// The hello of a made-up server, the `i`th one.
void sayHello(int fd, const sockaddr_in& to, int i) {
  sayHelloAs(fd, to, "fake" + std::to_string(i), true);
}

int hellos(const char* target, int count, double seconds, const std::vector<const char*>& sources) {
  sockaddr_in to{};
  if (!toAddress(target, kPort, to) || count < 1) return 2;
  const std::vector<int> fds = socketsAt(sources, SOCK_DGRAM, 0);
  if (fds.empty()) return 2;
  const auto start = steady::now();
  for (int i = 0; i < count; ++i) {
    const auto due = start + std::chrono::duration<double>(seconds * i / count);
    std::this_thread::sleep_until(due);
    sayHello(fds[size_t(i) % fds.size()], to, i + 1);
  }
  for (int fd : fds) ::close(fd);
  std::printf("sent %d\n", count);
  return 0;
}

// `names` empty: made-up servers'; else one for each source.
int silent(const char* target, double seconds, double again,
           const std::vector<const char*>& sources, const std::vector<std::string>& names = {}) {
  sockaddr_in to{};
  if (!toAddress(target, kPort, to) || sources.empty() ||
      (!names.empty() && names.size() != sources.size()))
    return 2;
  const std::vector<int> listeners = socketsAt(sources, SOCK_STREAM, kPort);
  const std::vector<int> udp = socketsAt(sources, SOCK_DGRAM, 0);
  if (listeners.empty() || udp.empty()) return 2;
  for (int fd : listeners)
    if (::listen(fd, 64) != 0) return 2;
  std::vector<int> taken;
  long count = 0;
  int named = 0;
  const auto start = steady::now();
  const auto after = [&](double s) {
    return start + std::chrono::duration_cast<steady::duration>(std::chrono::duration<double>(s));
  };
  const auto end = after(seconds);
  // The first round at once, the second (if any) AGAIN seconds later.
  auto nextRound = start;
  while (steady::now() < end) {
    if (nextRound <= steady::now()) {
      for (size_t k = 0; k < udp.size(); ++k)
        if (names.empty())
          sayHello(udp[k], to, ++named);
        else
          sayHelloAs(udp[k], to, names[k], false);
      std::printf("sent %zu\n", udp.size());
      std::fflush(stdout);
      nextRound = again > 0 && nextRound == start ? after(again) : end;
    }
    std::vector<pollfd> polls;
    for (int fd : listeners) polls.push_back({fd, POLLIN, 0});
    for (int fd : taken) polls.push_back({fd, POLLIN, 0});
    if (::poll(polls.data(), polls.size(), 100) <= 0) continue;
    std::vector<int> still;
    for (const pollfd& p : polls) {
      const bool listener = std::find(listeners.begin(), listeners.end(), p.fd) != listeners.end();
      if (listener) {
        if (p.revents & POLLIN) {
          const int fd = ::accept(p.fd, nullptr, nullptr);
          if (fd < 0) continue;
          still.push_back(fd);
          // The first few one by one (a test waits for them), then every hundredth.
          if (++count <= 10 || count % 100 == 0) {
            std::printf("taken %ld\n", count);
            std::fflush(stdout);
          }
        }
        continue;
      }
      // What the caller says is read and left unanswered; its end closes ours.
      char buffer[4096];
      const ssize_t n = p.revents ? ::recv(p.fd, buffer, sizeof buffer, MSG_DONTWAIT) : -1;
      if (n == 0 || (n < 0 && p.revents && errno != EAGAIN)) {
        ::close(p.fd);
        continue;
      }
      still.push_back(p.fd);
    }
    taken = std::move(still);
  }
  for (int fd : taken) ::close(fd);
  for (int fd : listeners) ::close(fd);
  for (int fd : udp) ::close(fd);
  std::printf("taken %ld in all\n", count);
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
  constexpr const char* usage =
      "usage: hostileLabPeer hellos TARGET COUNT SECONDS [SOURCE...]\n"
      "       hostileLabPeer silent TARGET SECONDS AGAIN SOURCE...\n"
      "       hostileLabPeer claim TARGET SECONDS NAMES SOURCE...\n"
      "       hostileLabPeer hold TARGET EACH SECONDS SOURCE...\n"
      "       hostileLabPeer play TARGET FILE RATE EACH SECONDS SOURCE...\n";
  if (auto status = quillet::labToolUsage::check(argc, argv, usage)) return *status;
  // Only inside a lab namespace (tools/lab exec sets it): never on the host's own network.
  if (const char* peer = std::getenv("QUILLET_LAB_PEER"); !peer || !*peer) {
    std::fprintf(stderr, "hostileLabPeer runs only as a lab peer (tools/lab exec)\n");
    return 2;
  }
  const std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "hellos" && argc >= 5)
    return hellos(argv[2], std::atoi(argv[3]), std::atof(argv[4]),
                  std::vector<const char*>(argv + 5, argv + argc));
  if (mode == "silent" && argc >= 6)
    return silent(argv[2], std::atof(argv[3]), std::atof(argv[4]),
                  std::vector<const char*>(argv + 5, argv + argc));
  if (mode == "claim" && argc >= 6) {
    std::vector<std::string> names;
    std::string list = argv[4];
    for (size_t at = 0; at <= list.size();) {
      const size_t comma = std::min(list.find(',', at), list.size());
      names.push_back(list.substr(at, comma - at));
      at = comma + 1;
    }
    return silent(argv[2], std::atof(argv[3]), 0, std::vector<const char*>(argv + 5, argv + argc),
                  names);
  }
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
  return quillet::labToolUsage::refuse("", usage);
}
