// What reading the shipped lists costs at the least: the three census text
// files read line by line, the first names joined without regard to case,
// every name tidied (spaces removed, regular capitals). bench_cli times it
// beside quillane-cli's start-up.
//
// usage: yardstick MALE_FIRST FEMALE_FIRST LAST
#include <cctype>
#include <fstream>
#include <set>
#include <string>
#include <strings.h>
#include <vector>

namespace {

struct NoCase {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return strcasecmp(a.c_str(), b.c_str()) < 0;
    }
};

std::string tidy(const std::string& name)
{
    std::string out;
    bool startsWord = true;
    for (const char c : name) {
        if (c == ' ')
            continue;
        const auto u = static_cast<unsigned char>(c);
        out += static_cast<char>(startsWord ? std::toupper(u) : std::tolower(u));
        startsWord = c == '\t' || c == '\r';
    }
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    std::set<std::string, NoCase> firsts;
    std::vector<std::string> tidied;
    for (int i = 1; i < argc; ++i) {
        std::ifstream in(argv[i]);
        for (std::string line; std::getline(in, line);) {
            if (i < 3)
                firsts.insert(line);
            else
                tidied.push_back(tidy(line));
        }
    }
    for (const std::string& name : firsts)
        tidied.push_back(tidy(name));
    return tidied.empty() ? 1 : 0;
}
