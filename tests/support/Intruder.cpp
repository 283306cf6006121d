// Plays another local user who goes after the monitor's softphone (run as "nobody" by the tests):
//   intruder unix PATH                 connect to a unix socket; exit 0 if that worked
//   intruder send HOST PORT TEXT       connect over TCP and send TEXT; exit 0 if sent
//   intruder hold HOST PORT SECONDS TEXT
//                                      take a TCP port first, send TEXT to whoever connects, and
//                                      say on exit how many came
// Plain POSIX, no Qt: it must run from a folder that the other user may read.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

namespace {

int fail(const char* what)
{
    std::printf("%s: %s\n", what, std::strerror(errno));
    return 1;
}

sockaddr_in address(const char* host, const char* port)
{
    sockaddr_in in{};
    in.sin_family = AF_INET;
    in.sin_port = htons(static_cast<uint16_t>(std::atoi(port)));
    inet_pton(AF_INET, host, &in.sin_addr);
    return in;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "unix" && argc == 3) {
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un un{};
        un.sun_family = AF_UNIX;
        std::snprintf(un.sun_path, sizeof un.sun_path, "%s", argv[2]);
        if (connect(fd, reinterpret_cast<sockaddr*>(&un), sizeof un) != 0)
            return fail("connect");
        std::printf("connected\n");
        return 0;
    }
    if (mode == "send" && argc == 5) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        const sockaddr_in in = address(argv[2], argv[3]);
        if (connect(fd, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0)
            return fail("connect");
        const std::string text = argv[4];
        if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            return fail("write");
        std::printf("sent\n");
        return 0;
    }
    if (mode == "hold" && argc == 6) {
        const int fd = socket(AF_INET, SOCK_STREAM, 0);
        const int on = 1;
        setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const sockaddr_in in = address(argv[2], argv[3]);
        if (bind(fd, reinterpret_cast<const sockaddr*>(&in), sizeof in) != 0 || listen(fd, 8) != 0)
            return fail("bind");
        std::printf("holding\n");
        std::fflush(stdout);
        const std::string text = argv[5];
        const time_t end = std::time(nullptr) + std::atoi(argv[4]);
        int came = 0;
        while (std::time(nullptr) < end) {
            pollfd p{fd, POLLIN, 0};
            if (poll(&p, 1, 200) <= 0)
                continue;
            const int peer = accept(fd, nullptr, nullptr);
            if (peer < 0)
                continue;
            ++came;
            (void)!write(peer, text.data(), text.size());
        }
        std::printf("came: %d\n", came);
        return 0;
    }
    std::fprintf(stderr, "usage: intruder unix PATH | send HOST PORT TEXT | hold HOST PORT SECONDS TEXT\n");
    return 2;
}
