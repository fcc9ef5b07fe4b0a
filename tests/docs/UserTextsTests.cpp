// The speaker beds in the texts a user reads besides the window: the README, the README.txt of
// each release archive and the user guide, against the layout table the plug-in runs on. Each
// text names every bed of the table in one list, in the table's order; any other list of three
// or more beds is one the table explains: every bed, the beds without an LFE channel, or a few
// examples ending in "...". A list left behind when beds were added fails.

#include "Layout.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <regex>
#include <set>
#include <string>
#include <vector>

namespace
{
const juce::File sourceDir (HOV_SOURCE_DIR);

const char* const userTexts[] = { "README.md", "tools/release/README-linux.txt", "tools/release/README-windows.txt",
                                  "docs/user-guide.md" };

std::string lowered (std::string text)
{
    for (auto& c : text)
        c = (char) std::tolower ((unsigned char) c);
    return text;
}

std::vector<std::string> tableNames()
{
    std::vector<std::string> names;
    for (const auto layout : knownLayouts)
        names.push_back (lowered (layoutName (layout)));
    return names;
}

std::set<std::string> namesWithoutLfe()
{
    std::set<std::string> names;
    for (const auto layout : knownLayouts)
        if (! hasLfeChannel (layout))
            names.insert (lowered (layoutName (layout)));
    return names;
}

// A run of bed names joined by nothing but commas, "and" and "or".
struct BedList
{
    std::vector<std::string> names;
    int line;
    bool endsInExample; // followed by "..."
    std::string text;
};

bool isWordChar (char c) { return std::isalnum ((unsigned char) c) || c == '_'; }

std::vector<BedList> bedListsIn (const std::string& original)
{
    const auto text = lowered (original);
    auto names = tableNames();
    // Longest first, so 5.1.2 is never read as 5.1.
    std::sort (names.begin(), names.end(), [] (const auto& a, const auto& b) { return a.size() > b.size(); });

    struct Token
    {
        std::string name;
        size_t begin, end;
    };
    std::vector<Token> tokens;
    for (size_t i = 0; i < text.size(); ++i)
    {
        if (i > 0 && (isWordChar (text[i - 1]) || text[i - 1] == '.'))
            continue;
        for (const auto& name : names)
        {
            const auto end = i + name.size();
            if (text.compare (i, name.size(), name) != 0)
                continue;
            const bool wordGoesOn = end < text.size() && isWordChar (text[end]);
            const bool numberGoesOn = end + 1 < text.size() && text[end] == '.' && std::isdigit ((unsigned char) text[end + 1]);
            if (! wordGoesOn && ! numberGoesOn)
            {
                tokens.push_back ({ name, i, end });
                i = end - 1;
                break;
            }
        }
    }

    static const std::regex joiner (R"(^[\s,]*((and|or)[\s,]*)*$)");
    static const std::regex example (R"(^[\s,]*(\.\.\.|\xe2\x80\xa6))");
    std::vector<BedList> lists;
    for (size_t t = 0; t < tokens.size();)
    {
        auto last = t;
        while (last + 1 < tokens.size()
               && std::regex_match (text.substr (tokens[last].end, tokens[last + 1].begin - tokens[last].end), joiner))
            ++last;

        BedList list;
        for (auto k = t; k <= last; ++k)
            list.names.push_back (tokens[k].name);
        list.line = 1 + (int) std::count (text.begin(), text.begin() + (std::ptrdiff_t) tokens[t].begin, '\n');
        list.endsInExample = std::regex_search (text.substr (tokens[last].end, 8), example);
        list.text = original.substr (tokens[t].begin, tokens[last].end - tokens[t].begin);
        lists.push_back (list);
        t = last + 1;
    }
    return lists;
}
} // namespace

TEST (UserTexts, EveryListOfBedsNamesTheBedsOfTheLayoutTable)
{
    const auto all = tableNames();
    const std::set<std::string> allSet (all.begin(), all.end());
    const auto withoutLfe = namesWithoutLfe();

    for (const auto* path : userTexts)
    {
        SCOPED_TRACE (path);
        const auto file = sourceDir.getChildFile (path);
        ASSERT_TRUE (file.existsAsFile());

        bool namesEveryBed = false;
        for (const auto& list : bedListsIn (file.loadFileAsString().toStdString()))
        {
            namesEveryBed = namesEveryBed || list.names == all;
            if (list.names.size() < 3 || list.endsInExample)
                continue;
            const std::set<std::string> named (list.names.begin(), list.names.end());
            EXPECT_TRUE ((named == allSet && list.names.size() == all.size()) || named == withoutLfe)
                << path << ":" << list.line << " lists " << list.names.size() << " beds (\"" << list.text
                << "\"): neither every bed of the layout table, nor those without LFE, nor examples ending in \"...\"";
        }
        EXPECT_TRUE (namesEveryBed) << path << " has no list of every bed in the layout table's order";
    }
}

// The finder itself, on lists a text could hold.
TEST (UserTexts, BedListsAreFoundWhereverTheyStandAndWhateverJoinsThem)
{
    const auto lists = bedListsIn ("Works on mono, stereo, 5.1, 7.1, 7.1.2 and 7.1.4 beds.\n"
                                   "Without LFE (5.0, 7.0, 7.0.2, 7.0.4, and mono and stereo).\n"
                                   "A bed (7.1.4, 9.1.6, 5.1.2, ...) by name; 47.0 ms, -5.0 dB, JUCE 7.0.5; a 7.1 bus or a 5.1.2 one.");
    ASSERT_EQ (lists.size(), 6u);
    EXPECT_EQ (lists[0].names, (std::vector<std::string> { "mono", "stereo", "5.1", "7.1", "7.1.2", "7.1.4" }));
    EXPECT_EQ (lists[0].line, 1);
    EXPECT_EQ (lists[1].names.size(), 6u);
    EXPECT_EQ (lists[1].line, 2);
    EXPECT_EQ (lists[2].names, (std::vector<std::string> { "7.1.4", "9.1.6", "5.1.2" }));
    EXPECT_TRUE (lists[2].endsInExample);
    EXPECT_FALSE (lists[0].endsInExample);
    EXPECT_EQ (lists[3].names, (std::vector<std::string> { "5.0" })) << "-5.0 dB is read as a bed, alone";
    EXPECT_EQ (lists[4].names, (std::vector<std::string> { "7.1" })) << "a bed named in a sentence stands alone";
    EXPECT_EQ (lists[5].names, (std::vector<std::string> { "5.1.2" }));
}
