/*
 * Formats log lines and hands each one to a replaceable sink, or to stderr when none is set. The
 * sink lives in a function-local static with its own mutex. write() copies the sink under the lock
 * and calls it outside the lock, so a sink may itself log or call setSink.
 */
#include <velotra/platform/Foundation/Log.h>

#include <cstdio>
#include <mutex>

namespace velotra::platform::log {
namespace {
std::mutex& sinkMutex() {
    static std::mutex m;
    return m;
}
Sink& currentSink() {
    static Sink s;
    return s;
}
}  // namespace

std::string escapeControls(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        // Bytes 0x80 and above pass through, so UTF-8 text stays whole; only C0 controls and DEL
        // are escaped.
        if (c >= 0x20 && c != 0x7F) {
            out.push_back(ch);
            continue;
        }
        out.push_back('\\');
        switch (c) {
            case '\n': out.push_back('n'); break;
            case '\r': out.push_back('r'); break;
            case '\t': out.push_back('t'); break;
            // Any other control byte becomes \xHH in upper-case hex; for example, 0x1B gives \x1B.
            default:
                out.push_back('x');
                out.push_back(kHex[c >> 4]);
                out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

std::string excerpt(std::string_view text, std::size_t limit) {
    if (text.size() <= limit) return std::string(text);
    std::size_t cut = limit;
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) --cut;  // whole UTF-8 characters
    std::string out(text.substr(0, cut));
    out += "... (cut; " + std::to_string(text.size()) + " characters in all)";
    return out;
}

void write(std::string_view message) {
    std::string line = "[Velotra] ";
    line.append(escapeControls(message));
    Sink sink;
    {
        std::lock_guard lock(sinkMutex());
        sink = currentSink();
    }
    if (sink) {
        sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

Sink setSink(Sink sink) {
    std::lock_guard lock(sinkMutex());
    Sink old = std::move(currentSink());
    currentSink() = std::move(sink);
    return old;
}

}  // namespace velotra::platform::log
