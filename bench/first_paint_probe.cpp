// first_paint_probe: starts a windowed program on the current X display and
// measures, from outside the program, the time from its exec to the first
// drawing into its main window, and its memory at that moment.
//
//   first_paint_probe [--title TEXT] [--hold SECONDS] [--timeout SECONDS] -- PROGRAM [ARGS...]
//
// Before the program starts, the probe listens for the creation and mapping
// of top-level windows (SubstructureNotify on the root window).  Every new
// top-level window gets a DAMAGE object at once, so the server reports the
// first request that draws into it.  The first damage to a mapped window
// (titled TEXT, when given) is the first paint.  Toolkits that give their
// windows no background (Qt does) are not drawn by the server on mapping,
// so that damage is the program's own first frame.
//
// Times are CLOCK_MONOTONIC, from the moment just before execvp in the
// child.  At the first paint the probe reads the program's VmHWM, VmRSS and
// RssAnon and the CPU time of all its threads; after --hold seconds (0.5 by
// default) it reads VmHWM again, ends the program with SIGTERM and reports
// its maximum resident set size from wait4 as well.  One line of
// key=value pairs goes to stdout; exit status 0, or 1 when no paint was seen
// within --timeout seconds (10 by default), 2 for a usage error.
#include <xcb/damage.h>
#include <xcb/xcb.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <map>
#include <memory>
#include <poll.h>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

#include "testsupport/procstatus.h"

namespace {

std::int64_t NowNs()
{
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<std::int64_t>(ts.tv_sec) * 1'000'000'000 + ts.tv_nsec;
}

std::string Ms(std::int64_t ns)
{
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", static_cast<double>(ns) / 1e6);
    return buffer;
}

[[noreturn]] void Usage()
{
    std::fputs("usage: first_paint_probe [--title TEXT] [--hold SECONDS] [--timeout SECONDS] -- PROGRAM [ARGS...]\n",
               stderr);
    std::exit(2);
}

double Seconds(const char* text)
{
    double value = 0;
    const std::string_view view(text);
    const auto [end, error] = std::from_chars(view.data(), view.data() + view.size(), value);
    if (error != std::errc() || end != view.data() + view.size() || value < 0)
        Usage();
    return value;
}

// Time on a CPU of all threads of the process so far, ns (from schedstat).
std::int64_t CpuNs(pid_t pid)
{
    const std::string folder = "/proc/" + std::to_string(pid) + "/task";
    std::int64_t total = 0;
    DIR* dir = opendir(folder.c_str());
    if (dir == nullptr)
        return -1;
    while (const dirent* entry = readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        std::ifstream stat(folder + "/" + entry->d_name + "/schedstat");
        std::int64_t ns = 0;
        if (stat >> ns)
            total += ns;
    }
    closedir(dir);
    return total;
}

struct Window {
    xcb_damage_damage_t damage = 0;
    bool mapped = false;
    bool matches = false;
    std::int64_t createdNs = 0;
    std::int64_t mappedNs = 0;
    std::uint16_t width = 0;
    std::uint16_t height = 0;
};

class Display {
public:
    Display()
    {
        connection_ = xcb_connect(nullptr, nullptr);
        if (xcb_connection_has_error(connection_) != 0) {
            std::fputs("first_paint_probe: cannot open the display (is DISPLAY set?)\n", stderr);
            std::exit(1);
        }
        ::fcntl(xcb_get_file_descriptor(connection_), F_SETFD, FD_CLOEXEC);
        root_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data->root;

        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(connection_, &xcb_damage_id);
        if (damage == nullptr || damage->present == 0) {
            std::fputs("first_paint_probe: the X server has no DAMAGE extension\n", stderr);
            std::exit(1);
        }
        damageEvent_ = static_cast<std::uint8_t>(damage->first_event + XCB_DAMAGE_NOTIFY);
        std::free(xcb_damage_query_version_reply(connection_, xcb_damage_query_version(connection_, 1, 1), nullptr));

        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_void_cookie_t cookie = xcb_change_window_attributes_checked(connection_, root_, XCB_CW_EVENT_MASK, &mask);
        if (xcb_generic_error_t* error = xcb_request_check(connection_, cookie)) {
            std::free(error);
            std::fputs("first_paint_probe: cannot watch the root window\n", stderr);
            std::exit(1);
        }
        netWmName_ = Atom("_NET_WM_NAME");
        utf8String_ = Atom("UTF8_STRING");
    }
    ~Display() { xcb_disconnect(connection_); }
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    xcb_connection_t* Connection() const { return connection_; }
    xcb_window_t Root() const { return root_; }
    std::uint8_t DamageEvent() const { return damageEvent_; }

    xcb_damage_damage_t Watch(xcb_window_t window)
    {
        const xcb_damage_damage_t damage = xcb_generate_id(connection_);
        xcb_damage_create(connection_, damage, window, XCB_DAMAGE_REPORT_LEVEL_RAW_RECTANGLES);
        xcb_flush(connection_);
        return damage;
    }

    std::string Title(xcb_window_t window)
    {
        std::string title = Property(window, netWmName_, utf8String_);
        return title.empty() ? Property(window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING) : title;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        auto* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply != nullptr ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    std::string Property(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        auto* reply = xcb_get_property_reply(
            connection_, xcb_get_property(connection_, 0, window, property, type, 0, 1024), nullptr);
        std::string text;
        if (reply != nullptr) {
            text.assign(static_cast<const char*>(xcb_get_property_value(reply)),
                        static_cast<std::size_t>(xcb_get_property_value_length(reply)));
            std::free(reply);
        }
        return text;
    }

    xcb_connection_t* connection_ = nullptr;
    xcb_window_t root_ = 0;
    std::uint8_t damageEvent_ = 0;
    xcb_atom_t netWmName_ = XCB_ATOM_NONE;
    xcb_atom_t utf8String_ = XCB_ATOM_NONE;
};

struct Options {
    std::string title;
    bool anyTitle = true;
    double hold = 0.5;
    double timeout = 10;
    char** command = nullptr;
};

Options Parse(int argc, char** argv)
{
    Options options;
    int k = 1;
    for (; k < argc; ++k) {
        const std::string_view arg(argv[k]);
        if (arg == "--") {
            ++k;
            break;
        }
        if (k + 1 >= argc)
            Usage();
        if (arg == "--title") {
            options.title = argv[++k];
            options.anyTitle = false;
        } else if (arg == "--hold") {
            options.hold = Seconds(argv[++k]);
        } else if (arg == "--timeout") {
            options.timeout = Seconds(argv[++k]);
        } else {
            Usage();
        }
    }
    if (k >= argc)
        Usage();
    options.command = argv + k;
    return options;
}

// Starts the program; its exec moment is written to shared memory by the
// child just before execvp.
pid_t Launch(char** command, std::int64_t* execNs)
{
    const pid_t pid = fork();
    if (pid < 0) {
        std::perror("first_paint_probe: fork");
        std::exit(1);
    }
    if (pid == 0) {
        *execNs = NowNs();
        execvp(command[0], command);
        std::fprintf(stderr, "first_paint_probe: cannot run %s: %s\n", command[0], std::strerror(errno));
        _exit(127);
    }
    return pid;
}

struct Paint {
    std::int64_t ns = 0;
    xcb_window_t window = 0;
    xcb_rectangle_t area{};
    std::int64_t cpuNs = -1;
    long vmHwmKb = -1;
    long vmRssKb = -1;
    long rssAnonKb = -1;
    std::uint32_t serverMs = 0;
};

}  // namespace

int main(int argc, char** argv)
{
    const Options options = Parse(argc, argv);
    Display display;
    xcb_connection_t* const connection = display.Connection();

    auto* execNs = static_cast<std::int64_t*>(
        mmap(nullptr, sizeof(std::int64_t), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0));
    if (execNs == MAP_FAILED) {
        std::perror("first_paint_probe: mmap");
        return 1;
    }
    *execNs = 0;
    const pid_t child = Launch(options.command, execNs);

    std::map<xcb_window_t, Window> windows;
    Paint paint;
    bool painted = false;
    bool childGone = false;
    int status = 0;
    rusage usage{};
    const std::int64_t startNs = NowNs();
    std::int64_t deadlineNs = startNs + static_cast<std::int64_t>(options.timeout * 1e9);

    const auto handle = [&](xcb_generic_event_t* event) {
        const std::int64_t now = NowNs();
        const std::uint8_t type = event->response_type & 0x7f;
        if (type == XCB_CREATE_NOTIFY) {
            const auto* create = reinterpret_cast<xcb_create_notify_event_t*>(event);
            if (create->parent != display.Root())
                return;
            Window& window = windows[create->window];
            window.damage = display.Watch(create->window);
            window.createdNs = now;
            window.width = create->width;
            window.height = create->height;
        } else if (type == XCB_MAP_NOTIFY) {
            const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
            if (map->event != display.Root())
                return;
            auto found = windows.find(map->window);
            if (found == windows.end()) {
                // Created before the probe listened: watch it now.
                found = windows.emplace(map->window, Window{}).first;
                found->second.damage = display.Watch(map->window);
                found->second.createdNs = now;
            }
            Window& window = found->second;
            window.mapped = true;
            window.mappedNs = now;
            window.matches = map->override_redirect == 0 &&
                             (options.anyTitle || display.Title(map->window) == options.title);
        } else if (type == XCB_CONFIGURE_NOTIFY) {
            const auto* configure = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            if (auto found = windows.find(configure->window); found != windows.end()) {
                found->second.width = configure->width;
                found->second.height = configure->height;
            }
        } else if (type == XCB_DESTROY_NOTIFY) {
            const auto* destroy = reinterpret_cast<xcb_destroy_notify_event_t*>(event);
            windows.erase(destroy->window);
        } else if (type == display.DamageEvent()) {
            const auto* damage = reinterpret_cast<xcb_damage_notify_event_t*>(event);
            const auto found = windows.find(damage->drawable);
            if (painted || found == windows.end() || !found->second.mapped || !found->second.matches)
                return;
            painted = true;
            paint.ns = now;
            paint.window = damage->drawable;
            paint.area = damage->area;
            paint.serverMs = damage->timestamp;
            paint.cpuNs = CpuNs(child);
            paint.vmHwmKb = tavik::testing::ProcStatusKiB(child, "VmHWM");
            paint.vmRssKb = tavik::testing::ProcStatusKiB(child, "VmRSS");
            paint.rssAnonKb = tavik::testing::ProcStatusKiB(child, "RssAnon");
            deadlineNs = now + static_cast<std::int64_t>(options.hold * 1e9);
        }
    };

    // Runs until the paint plus the hold time, the timeout, or the child's end.
    pollfd fds{xcb_get_file_descriptor(connection), POLLIN, 0};
    while (true) {
        while (xcb_generic_event_t* event = xcb_poll_for_event(connection)) {
            handle(event);
            std::free(event);
        }
        if (xcb_connection_has_error(connection) != 0) {
            std::fputs("first_paint_probe: lost the display\n", stderr);
            break;
        }
        if (wait4(child, &status, WNOHANG, &usage) == child) {
            childGone = true;
            break;
        }
        const std::int64_t left = deadlineNs - NowNs();
        if (left <= 0)
            break;
        // Short polls so an early exit of the child is noticed.
        ::poll(&fds, 1, static_cast<int>(std::min<std::int64_t>(left / 1'000'000 + 1, 20)));
    }

    long hwmAfterHold = -1;
    if (!childGone) {
        hwmAfterHold = tavik::testing::ProcStatusKiB(child, "VmHWM");
        kill(child, SIGTERM);
        for (int k = 0; k < 200 && !childGone; ++k) {
            if (wait4(child, &status, WNOHANG, &usage) == child)
                childGone = true;
            else
                usleep(10'000);
        }
        if (!childGone) {
            kill(child, SIGKILL);
            wait4(child, &status, 0, &usage);
        }
    }

    if (!painted) {
        std::fprintf(stderr, "first_paint_probe: no paint of %s%s%s within %.1f s%s\n",
                     options.anyTitle ? "a top-level window" : "the window \"", options.title.c_str(),
                     options.anyTitle ? "" : "\"", options.timeout,
                     childGone ? " (the program ended early)" : "");
        return 1;
    }

    const Window& window = windows[paint.window];
    std::ostringstream out;
    out << "first_paint_ms=" << Ms(paint.ns - *execNs) << " map_ms=" << Ms(window.mappedNs - *execNs)
        << " create_ms=" << Ms(window.createdNs - *execNs) << " cpu_ms_at_paint=" << Ms(paint.cpuNs)
        << " vmhwm_kb_at_paint=" << paint.vmHwmKb << " vmrss_kb_at_paint=" << paint.vmRssKb
        << " rssanon_kb_at_paint=" << paint.rssAnonKb << " vmhwm_kb_after_hold=" << hwmAfterHold
        << " maxrss_kb=" << usage.ru_maxrss << " window=" << window.width << 'x' << window.height
        << " first_damage=" << paint.area.width << 'x' << paint.area.height << '+' << paint.area.x << '+'
        << paint.area.y << " paint_monotonic_ns=" << paint.ns << " server_ms=" << paint.serverMs << '\n';
    std::fputs(out.str().c_str(), stdout);
    return 0;
}
