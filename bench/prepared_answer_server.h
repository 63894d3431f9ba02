// A loopback HTTP/1.1 server for paired benchmarks whose peer must be bound by its own work:
// every request, on any of its kept-alive connections, is answered with one answer made
// before the first request (head and body, the body with its Content-Length) and written
// from that buffer as it stands, from one thread of the server's own. Nothing is copied or
// made per request, so a reader of the answer waits on the server only for the kernel's
// socket copy.
//
// Not the fake Core server (tests/support/fake_core_server.h), which scripts answers per
// route and records requests: this one reads only where each request's head ends.
#ifndef VELTO_BENCH_PREPARED_ANSWER_SERVER_H_
#define VELTO_BENCH_PREPARED_ANSWER_SERVER_H_

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

namespace velto::bench {

// Serves one prepared answer on 127.0.0.1 until it goes.
//
// Thread safety: origin() from any thread; the answer is served on the server's own thread,
// one request at a time. Not copyable or movable.
class PreparedAnswerServer {
 public:
  // Listens on an ephemeral port and answers every request with status 200, Content-Type
  // `contentType` and `body`. Throws std::runtime_error when it cannot listen.
  PreparedAnswerServer(std::string_view contentType, std::string_view body) {
    answer_.reserve(body.size() + 128);
    answer_.append("HTTP/1.1 200 OK\r\nContent-Type: ").append(contentType);
    answer_.append("\r\nContent-Length: ").append(std::to_string(body.size()));
    answer_.append("\r\n\r\n").append(body);

    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (listener_ < 0) throw std::runtime_error("prepared answer server: no socket");
    const int on = 1;
    ::setsockopt(listener_, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    socklen_t length = sizeof address;
    if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
      ::close(listener_);
      throw std::runtime_error("prepared answer server: cannot listen");
    }
    port_ = ntohs(address.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  // Stops serving, closes every connection and waits for the server's thread.
  ~PreparedAnswerServer() {
    const char stop = 0;
    (void)!::write(wake_[1], &stop, 1);
    thread_.join();
    for (const Connection& connection : connections_) ::close(connection.socket);
    ::close(listener_);
    ::close(wake_[0]);
    ::close(wake_[1]);
  }

  PreparedAnswerServer(const PreparedAnswerServer&) = delete;
  PreparedAnswerServer& operator=(const PreparedAnswerServer&) = delete;

  // "http://127.0.0.1:PORT".
  [[nodiscard]] std::string origin() const { return "http://127.0.0.1:" + std::to_string(port_); }

 private:
  struct Connection {
    int socket;
    // The bytes of a request head that has not ended yet.
    std::string pending;
  };

  void serve() {
    std::vector<pollfd> watched;
    for (;;) {
      watched.assign({{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}});
      for (const Connection& connection : connections_) watched.push_back({connection.socket, POLLIN, 0});
      if (::poll(watched.data(), watched.size(), -1) < 0) {
        if (errno == EINTR) continue;
        return;
      }
      if (watched[0].revents != 0) return;
      // Connections first, by index: accepting one adds to connections_.
      for (std::size_t i = connections_.size(); i-- > 0;) {
        if (watched[i + 2].revents != 0 && !readAndAnswer(connections_[i])) {
          ::close(connections_[i].socket);
          connections_.erase(connections_.begin() + static_cast<std::ptrdiff_t>(i));
        }
      }
      if (watched[1].revents != 0) {
        const int socket = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket >= 0) {
          const int on = 1;
          ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
          connections_.push_back({socket, {}});
        }
      }
    }
  }

  // Reads what has come on `connection` and answers each request head it ends; false when
  // the peer closed the connection or it failed.
  bool readAndAnswer(Connection& connection) {
    char buffer[4096];
    const ssize_t got = ::recv(connection.socket, buffer, sizeof buffer, 0);
    if (got <= 0) return got < 0 && errno == EINTR;
    connection.pending.append(buffer, static_cast<std::size_t>(got));
    for (std::size_t end; (end = connection.pending.find("\r\n\r\n")) != std::string::npos;) {
      connection.pending.erase(0, end + 4);
      if (!writeAll(connection.socket)) return false;
    }
    return true;
  }

  bool writeAll(int socket) const {
    std::size_t sent = 0;
    while (sent < answer_.size()) {
      const ssize_t wrote = ::send(socket, answer_.data() + sent, answer_.size() - sent, MSG_NOSIGNAL);
      if (wrote < 0) {
        if (errno == EINTR) continue;
        return false;
      }
      sent += static_cast<std::size_t>(wrote);
    }
    return true;
  }

  std::string answer_;
  int listener_ = -1;
  int wake_[2] = {-1, -1};
  int port_ = 0;
  std::vector<Connection> connections_;
  std::thread thread_;
};

}  // namespace velto::bench

#endif  // VELTO_BENCH_PREPARED_ANSWER_SERVER_H_
