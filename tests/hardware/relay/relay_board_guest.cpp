// A USB HID relay board made through /dev/uhid, so that the kernel's own HID core, hidraw and
// hid-generic drivers carry the program's feature reports. It answers as such boards do and
// records what it was sent; on SIGTERM it judges the record and prints "ZV PASS|FAIL" lines.
//
//   relay_board_guest CHANNELS SERIAL BELL RING STOP [HOW]
//     CHANNELS  the board's relay count (product "USBRelayN")
//     BELL      the channel the program should switch; every other one must stay untouched
//     RING      the wall-clock second "HH:MM:SS" at which the bell channel must go on
//     STOP      the second at which it must go off again
//     HOW       "killed": the program is ended during the ring, so STOP is the end's second;
//               "unplugged": the board goes away before the ring, which it does not see;
//               "replugged": the board comes back after the program's start, which it did
//               not see; "other": another device on the same IDs, which must get nothing;
//               "zeros": its state report reads every relay off, whatever they are (a board
//               whose read-back lies), and "zeros-killed" the same, ended during the ring;
//               "idle": a twin with the same serial, whose ring must never come;
//               "lcus", "ch551g": a board of that family (5131:2007, 0519:2018), switched by
//               output reports and never read
//   relay_board_guest measure
//     a board that never answers a get: how long the kernel lets hidraw's feature-report read
//     wait, the bound of every HID call the program makes
#include <fcntl.h>
#include <linux/hidraw.h>
#include <linux/uhid.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

namespace {

// One vendor-defined application collection with one 8-byte report, no report number: a
// feature report, or for the output-report families an output report.
std::vector<uint8_t> ReportDescriptor(bool output) {
    std::vector<uint8_t> items = {
        0x06, 0x00, 0xFF,  // usage page: vendor defined
        0x09, 0x01,        // usage 1
        0xA1, 0x01,        // collection: application
        0x15, 0x00,        //   logical minimum 0
        0x26, 0xFF, 0x00,  //   logical maximum 255
        0x75, 0x08,        //   report size: 8 bits
        0x95, 0x08,        //   report count: 8
        0x09, 0x00,        //   usage 0
    };
    if (output) {
        items.insert(items.end(), {0x91, 0x02});  // output: data, variable, absolute
    } else {
        items.insert(items.end(), {0xB2, 0x02, 0x01});  // feature: data, var, abs, buffered bytes
    }
    items.push_back(0xC0);  // end collection
    return items;
}

struct Event {
    bool Set = false;  // a set report; else a get
    uint8_t Command = 0;
    uint8_t Channel = 0;
    double Wall = 0;       // seconds since midnight
    double Monotonic = 0;  // seconds
};

volatile sig_atomic_t gStop = 0;

void OnTerm(int) {
    gStop = 1;
}

double Now(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

double WallOfDay() {
    const time_t now = time(nullptr);
    tm local{};
    localtime_r(&now, &local);
    const double fraction = Now(CLOCK_REALTIME) - static_cast<double>(now);
    return local.tm_hour * 3600 + local.tm_min * 60 + local.tm_sec + (fraction < 0 ? 0 : fraction);
}

int SecondOf(const char* text) {
    int h = 0, m = 0, s = 0;
    std::sscanf(text, "%d:%d:%d", &h, &m, &s);
    return h * 3600 + m * 60 + s;
}

int failures = 0;

void Check(bool ok, const std::string& what) {
    std::printf("ZV %s relay: %s\n", ok ? "PASS" : "FAIL", what.c_str());
    failures += ok ? 0 : 1;
}

bool Send(int fd, const uhid_event& event) {
    return write(fd, &event, sizeof event) == static_cast<ssize_t>(sizeof event);
}

uhid_event CreateEvent(const char* name, uint16_t vendor = 0x16C0, uint16_t product = 0x05DF,
                       bool output = false) {
    uhid_event create{};
    create.type = UHID_CREATE2;
    std::snprintf(reinterpret_cast<char*>(create.u.create2.name), sizeof create.u.create2.name,
                  "%s", name);
    std::snprintf(reinterpret_cast<char*>(create.u.create2.phys), sizeof create.u.create2.phys,
                  "usb-0000:00:1d.0-1/input0");
    create.u.create2.bus = BUS_USB;
    create.u.create2.vendor = vendor;
    create.u.create2.product = product;
    create.u.create2.version = 0x0100;
    const auto descriptor = ReportDescriptor(output);
    create.u.create2.rd_size = static_cast<uint16_t>(descriptor.size());
    std::memcpy(create.u.create2.rd_data, descriptor.data(), descriptor.size());
    return create;
}

int Measure() {
    const int fd = open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (fd < 0 || !Send(fd, CreateEvent("USBRelay1"))) {
        Check(false, std::string("a silent board through /dev/uhid: ") + std::strerror(errno));
        return 1;
    }
    const pid_t reader = fork();
    if (reader == 0) {
        int device = -1;
        for (int i = 0; i < 50 && device < 0; ++i, usleep(100000)) {
            device = open("/dev/hidraw0", O_RDWR);
        }
        uint8_t report[9] = {};
        const double start = Now(CLOCK_MONOTONIC);
        const int result = ioctl(device, HIDIOCGFEATURE(sizeof report), report);
        const int error = errno;
        char text[160];
        std::snprintf(text, sizeof text,
                      "a feature-report read the board never answers fails after %.2f s (%s)",
                      Now(CLOCK_MONOTONIC) - start, result < 0 ? std::strerror(error) : "answered");
        Check(result < 0, text);
        std::fflush(stdout);
        _exit(failures == 0 ? 0 : 1);
    }
    // Takes every event and answers none.
    int status = 0;
    while (waitpid(reader, &status, WNOHANG) == 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 100) == 1) {
            uhid_event in{};
            (void)!read(fd, &in, sizeof in);
        }
    }
    uhid_event destroy{};
    destroy.type = UHID_DESTROY;
    Send(fd, destroy);
    close(fd);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 2 && std::strcmp(argv[1], "measure") == 0) {
        return Measure();
    }
    if (argc < 6) {
        std::fprintf(stderr, "usage: relay_board_guest CHANNELS SERIAL BELL RING STOP [killed]\n");
        return 2;
    }
    const int channels = std::atoi(argv[1]);
    const std::string serial = argv[2];
    const int bell = std::atoi(argv[3]);
    const int ring = SecondOf(argv[4]);
    const int stop = SecondOf(argv[5]);
    const std::string how = argc > 6 ? argv[6] : "";
    const bool killed = how == "killed" || how == "zeros-killed";
    const bool zeros = how.rfind("zeros", 0) == 0;

    std::signal(SIGTERM, OnTerm);
    const int fd = open("/dev/uhid", O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        Check(false, std::string("open /dev/uhid: ") + std::strerror(errno));
        return 1;
    }
    const bool lcus = how == "lcus";
    const bool ch551g = how == "ch551g";
    const std::string product = how == "other" ? "Vendor HID device"
                                : lcus         ? "LCUS HID relay"
                                : ch551g       ? "HIDRelay"
                                               : "USBRelay" + std::to_string(channels);
    const uhid_event create = lcus     ? CreateEvent(product.c_str(), 0x5131, 0x2007, true)
                              : ch551g ? CreateEvent(product.c_str(), 0x0519, 0x2018, true)
                                       : CreateEvent(product.c_str());
    if (!Send(fd, create)) {
        Check(false, std::string("UHID_CREATE2: ") + std::strerror(errno));
        return 1;
    }
    std::printf("relay board %s serial %s is up\n", product.c_str(), serial.c_str());
    std::fflush(stdout);

    uint8_t states = 0;
    std::vector<Event> events;
    std::vector<std::string> odd;  // reports that no such board would take
    // A switch the board takes: 0xFF on, 0xFD off.
    const auto Switch = [&states, &events](uint8_t command, uint8_t channel) {
        const uint8_t bit = static_cast<uint8_t>(1U << (channel - 1));
        states = command == 0xFF ? states | bit : states & ~bit;
        events.push_back({true, command, channel, WallOfDay(), Now(CLOCK_MONOTONIC)});
        std::printf("relay board: channel %u %s\n", channel, command == 0xFF ? "on" : "off");
        std::fflush(stdout);
    };
    while (gStop == 0) {
        pollfd p{fd, POLLIN, 0};
        if (poll(&p, 1, 200) <= 0) {
            continue;
        }
        uhid_event in{};
        if (read(fd, &in, sizeof in) <= 0) {
            continue;
        }
        uhid_event out{};
        if (in.type == UHID_GET_REPORT) {
            events.push_back({false, 0, 0, WallOfDay(), Now(CLOCK_MONOTONIC)});
            out.type = UHID_GET_REPORT_REPLY;
            out.u.get_report_reply.id = in.u.get_report.id;
            if (in.u.get_report.rnum != 0 || in.u.get_report.rtype != UHID_FEATURE_REPORT) {
                odd.push_back("a get of report " + std::to_string(in.u.get_report.rnum));
                out.u.get_report_reply.err = EIO;
            } else {
                // As hidraw hands it on: the report number, then the report.
                uint8_t* data = out.u.get_report_reply.data;
                std::memcpy(data + 1, serial.data(), std::min<size_t>(serial.size(), 5));
                data[8] = zeros ? 0 : states;
                out.u.get_report_reply.size = 9;
            }
            Send(fd, out);
        } else if (in.type == UHID_SET_REPORT) {
            const auto& r = in.u.set_report;
            out.type = UHID_SET_REPORT_REPLY;
            out.u.set_report_reply.id = r.id;
            const uint8_t command = r.size >= 3 ? r.data[1] : 0;
            const uint8_t channel = r.size >= 3 ? r.data[2] : 0;
            const bool known = command == 0xFF || command == 0xFD;
            if (r.rnum != 0 || r.rtype != UHID_FEATURE_REPORT || r.size != 9 || r.data[0] != 0 ||
                !known || channel < 1 || channel > channels) {
                char text[96];
                std::snprintf(text, sizeof text, "a set of report %u, %u bytes, %02X %02X %02X",
                              r.rnum, r.size, r.data[0], r.data[1], r.data[2]);
                odd.push_back(text);
                out.u.set_report_reply.err = EIO;
            } else {
                Switch(command, channel);
            }
            Send(fd, out);
        } else if (in.type == UHID_OUTPUT) {
            // As hidraw hands it on: the report number 0, then the report.
            const auto& o = in.u.output;
            const uint8_t* d = o.data + 1;
            const size_t n = o.size > 0 ? o.size - 1U : 0U;
            uint8_t command = 0;
            uint8_t channel = 0;
            if (o.size > 0 && o.data[0] == 0 && lcus && n == 4 && d[0] == 0xA0 && d[2] <= 1 &&
                d[3] == static_cast<uint8_t>(0xA0 + d[1] + d[2])) {
                command = d[2] == 1 ? 0xFF : 0xFD;
                channel = d[1];
            } else if (o.size > 0 && o.data[0] == 0 && ch551g && n == 1) {
                command = d[0] > 0xF0 ? 0xFF : 0xFD;
                channel = d[0] > 0xF0 ? d[0] - 0xF0 : d[0];
            }
            if (command == 0 || channel < 1 || channel > channels) {
                char text[96];
                std::snprintf(text, sizeof text, "an output report of %u bytes, %02X %02X %02X",
                              o.size, o.data[0], o.data[1], o.data[2]);
                odd.push_back(text);
            } else {
                Switch(command, channel);
            }
        }
    }
    uhid_event destroy{};
    destroy.type = UHID_DESTROY;
    Send(fd, destroy);
    close(fd);

    // --- the judgement ---
    Check(odd.empty(), "every report was one such a board takes" +
                           (odd.empty() ? std::string() : " (not: " + odd.front() + ")"));
    if (how == "other") {
        Check(events.empty(), "the other device on the same IDs got no report");
        return failures == 0 ? 0 : 1;
    }
    bool others = false;
    for (const Event& e : events) {
        others = others || (e.Set && e.Channel != bell);
    }
    Check(!others, "no channel but " + std::to_string(bell) + " was switched");

    // The presence tests before the ring: the channel is on from 0x55 to 0xAA.
    size_t i = 0;
    double longest = 0;
    int flashes = 0;
    for (; i < events.size() && events[i].Wall < ring; ++i) {
        if (events[i].Set && events[i].Command == 0xFF) {
            for (size_t j = i + 1; j < events.size(); ++j) {
                if (events[j].Set && events[j].Command == 0xFD) {
                    longest = std::max(longest, events[j].Monotonic - events[i].Monotonic);
                    break;
                }
            }
            ++flashes;
        }
    }
    char measured[160];
    std::snprintf(measured, sizeof measured,
                  "the presence tests switched the bell channel on %d times, for %.1f ms at most"
                  " (the first report %.1f s before the slot)",
                  flashes, longest * 1000, events.empty() ? 0.0 : ring - events.front().Wall);
    if (how != "replugged") {
        Check(flashes > 0 && (states & (1U << (bell - 1))) == 0, measured);
    }
    if (how == "unplugged") {
        return failures == 0 ? 0 : 1;
    }
    if (how == "idle") {
        bool rang = false;
        for (const Event& e : events) {
            rang = rang || (e.Set && e.Command == 0xFF && e.Wall >= ring - 1);
        }
        Check(!rang, "the twin got none of the ring meant for the board that went away");
        return failures == 0 ? 0 : 1;
    }

    const Event* on = nullptr;
    const Event* off = nullptr;
    int reads = 0;
    for (; i < events.size(); ++i) {
        const Event& e = events[i];
        if (!e.Set) {
            reads += on != nullptr && off == nullptr ? 1 : 0;
        } else if (on == nullptr && e.Command == 0xFF) {
            on = &e;
        } else if (on != nullptr && off == nullptr) {
            off = &e;
        }
    }
    char text[160];
    std::snprintf(text, sizeof text, "the bell channel went on at the slot's second %s (at %.3f)",
                  argv[4], on == nullptr ? -1.0 : on->Wall - ring);
    Check(on != nullptr && static_cast<int>(on->Wall) == ring, text);
    std::snprintf(text, sizeof text, "and off at %s %s (at %.3f)",
                  killed ? "the end" : "the stop tick", argv[5],
                  off == nullptr ? -1.0 : off->Wall - stop);
    Check(off != nullptr && off->Command == 0xFD && static_cast<int>(off->Wall) == stop, text);
    if (!lcus && !ch551g) {
        Check(reads > 0, "the program read the board's state back during the ring (" +
                             std::to_string(reads) + " reads)");
    }
    Check((states & (1U << (bell - 1))) == 0, "the bell channel is off at the end");
    return failures == 0 ? 0 : 1;
}
