// Stand-in for the module's firmware flasher, used by the viewer's tests.
//
// Command line (as the real flasher takes it):
//   vrd5300_firmwareUpd -c <port> -f <firmware file> -b True
// A malformed command line is reported on standard error and ends with exit code 2.
//
// Environment:
//   VRD5300_STANDIN_ARGS    file to write the received arguments to, one per line
//   VRD5300_STANDIN_SCRIPT  what to do, steps separated by '|':
//       out TEXT     write TEXT to standard output ("\r", "\n", "\0", "\\" escapes)
//       err TEXT     write TEXT to standard error
//       blocks N     write N lines "... block i\r\n" to standard output
//       sleep MS     pause
//       exit CODE    end with this exit code
//     Without a script it behaves like a flasher that succeeds: one progress line
//     per KiB of the firmware file, then "Done", exit code 0.
//
// Output lines end in CR LF, and every step is flushed on its own so that the
// reader sees the pieces as they come.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <thread>
#include <vector>

namespace {

std::string unescape(const std::string& text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\' || i + 1 == text.size()) {
            out += text[i];
            continue;
        }
        const char c = text[++i];
        switch (c) {
        case 'r': out += '\r'; break;
        case 'n': out += '\n'; break;
        case '0': out += '\0'; break;
        default: out += c; break;
        }
    }
    return out;
}

void write(std::FILE* stream, const std::string& bytes)
{
    std::fwrite(bytes.data(), 1, bytes.size(), stream);
    std::fflush(stream);
}

std::vector<std::string> split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t end = text.find(separator, start);
        parts.push_back(text.substr(start, end - start));
        if (end == std::string::npos)
            return parts;
        start = end + 1;
    }
}

int runScript(const std::string& script)
{
    for (const std::string& step : split(script, '|')) {
        const std::size_t blank = step.find(' ');
        const std::string verb = step.substr(0, blank);
        const std::string arg = blank == std::string::npos ? std::string() : step.substr(blank + 1);
        if (verb == "out") {
            write(stdout, unescape(arg));
        } else if (verb == "err") {
            write(stderr, unescape(arg));
        } else if (verb == "blocks") {
            const int n = std::atoi(arg.c_str());
            for (int i = 1; i <= n; ++i)
                write(stdout, "... block " + std::to_string(i) + "\r\n");
        } else if (verb == "sleep") {
            std::this_thread::sleep_for(std::chrono::milliseconds(std::atoi(arg.c_str())));
        } else if (verb == "exit") {
            return std::atoi(arg.c_str());
        } else if (!verb.empty()) {
            write(stderr, "unknown script step: " + verb + "\r\n");
            return 3;
        }
    }
    return 0;
}

int flash(const std::string& port, const std::string& firmware)
{
    std::ifstream file(firmware, std::ios::binary | std::ios::ate);
    if (!file) {
        write(stderr, "cannot open firmware file " + firmware + "\r\n");
        return 1;
    }
    const long long size = static_cast<long long>(file.tellg());
    write(stdout, "Connecting to " + port + "\r\n");
    const long long blocks = (size + 1023) / 1024;
    for (long long i = 1; i <= blocks; ++i)
        write(stdout, "... block " + std::to_string(i) + "\r\n");
    write(stdout, "Done\r\n");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::string> args(argv + 1, argv + argc);
    if (const char* path = std::getenv("VRD5300_STANDIN_ARGS")) {
        std::ofstream out(path, std::ios::trunc);
        for (const std::string& a : args)
            out << a << '\n';
    }
    if (args.size() != 6 || args[0] != "-c" || args[2] != "-f" || args[4] != "-b" || args[5] != "True") {
        write(stderr, "usage: vrd5300_firmwareUpd -c <port> -f <firmware file> -b True\r\n");
        return 2;
    }
    if (const char* script = std::getenv("VRD5300_STANDIN_SCRIPT"))
        return runScript(script);
    return flash(args[1], args[3]);
}
