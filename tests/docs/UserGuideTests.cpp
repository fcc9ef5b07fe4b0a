// The user guide against the plug-in it describes: its parameter tables must list every
// parameter the host sees, in the host's order, with the same name, ID, range, unit and default;
// its table of layouts must be the layout table, bed by bed and speaker by speaker; its preset
// table must name the factory presets and its library tables every library preset; and every
// picture or file it links must exist.

#include "FactoryPresets.h"
#include "Layout.h"
#include "PluginProcessor.h"
#include "PresetLibrary.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <regex>
#include <string>
#include <vector>

namespace
{
const juce::File docsFolder = juce::File (HOV_SOURCE_DIR).getChildFile ("docs");
const juce::File guideFile = docsFolder.getChildFile ("user-guide.md");

// The guide writes a parameter without a unit with an en dash.
const juce::String noUnit = juce::String::fromUTF8 ("\xe2\x80\x93");

struct TableRow
{
    int lineNumber;
    juce::StringArray cells;
};

juce::StringArray cellsOf (const juce::String& line)
{
    const auto inner = line.trim().fromFirstOccurrenceOf ("|", false, false).upToLastOccurrenceOf ("|", false, false);
    juce::StringArray cells;
    cells.addTokens (inner, "|", "");
    cells.trim();
    return cells;
}

bool startsWith (const juce::StringArray& cells, const juce::StringArray& header)
{
    if (cells.size() < header.size())
        return false;
    for (int i = 0; i < header.size(); ++i)
        if (cells[i] != header[i])
            return false;
    return true;
}

// The body rows of every table whose header starts with the given cells, in document order.
std::vector<TableRow> tableRows (const juce::StringArray& header)
{
    juce::StringArray lines;
    lines.addLines (guideFile.loadFileAsString());

    std::vector<TableRow> rows;
    for (int i = 0; i < lines.size(); ++i)
    {
        if (! lines[i].trim().startsWith ("|") || ! startsWith (cellsOf (lines[i]), header))
            continue;
        for (i += 2; i < lines.size() && lines[i].trim().startsWith ("|"); ++i) // past the separator row
            rows.push_back ({ i + 1, cellsOf (lines[i]) });
    }
    return rows;
}

bool isNumber (const juce::String& text)
{
    return text.isNotEmpty() && text.containsOnly ("-0123456789.") && text.getLastCharacter() != '.';
}

void expectNumber (const juce::String& text, float expected, const char* what)
{
    EXPECT_TRUE (isNumber (text)) << what << " '" << text << "' is not a plain number";
    EXPECT_NEAR (text.getFloatValue(), expected, 1e-4f * juce::jmax (1.0f, std::abs (expected)))
        << what << " '" << text << "'";
}

// "0 to 200"
void expectRange (const juce::String& text, const juce::NormalisableRange<float>& range)
{
    EXPECT_TRUE (text.contains (" to ")) << "range '" << text << "' is not 'start to end'";
    expectNumber (text.upToFirstOccurrenceOf (" to ", false, false).trim(), range.start, "range start");
    expectNumber (text.fromFirstOccurrenceOf (" to ", false, false).trim(), range.end, "range end");
}

juce::String cellText (const juce::String& cell) { return cell.unquoted().removeCharacters ("`"); }
} // namespace

TEST (UserGuide, ParameterTablesMatchTheParametersTheHostSees)
{
    ASSERT_TRUE (guideFile.existsAsFile()) << guideFile.getFullPathName();

    HalvornOrielVaultProcessor processor;
    const auto& parameters = processor.getParameters();
    const auto rows = tableRows ({ "Name", "ID", "Range", "Unit", "Default" });
    ASSERT_EQ (rows.size(), (size_t) parameters.size()) << "the guide's parameter tables must list every parameter once";

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto& row = rows[i];
        SCOPED_TRACE ("docs/user-guide.md line " + std::to_string (row.lineNumber));
        ASSERT_GE (row.cells.size(), 5);
        const auto& name = row.cells[0];
        const auto id = cellText (row.cells[1]);
        const auto& range = row.cells[2];
        const auto& unit = row.cells[3];
        const auto& defaultText = row.cells[4];

        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (parameters[(int) i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (id, parameter->getParameterID()) << "parameters must be listed in the host's order";
        EXPECT_EQ (name, parameter->getName (1024));
        const auto defaultValue = parameter->convertFrom0to1 (parameter->getDefaultValue());

        if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (parameter))
        {
            EXPECT_EQ (range, choice->choices.joinIntoString (" / "));
            EXPECT_EQ (unit, noUnit);
            EXPECT_EQ (defaultText, choice->choices[juce::roundToInt (defaultValue)]);
        }
        else if (dynamic_cast<juce::AudioParameterBool*> (parameter) != nullptr)
        {
            EXPECT_EQ (range, "Off / On");
            EXPECT_EQ (unit, noUnit);
            EXPECT_EQ (defaultText, defaultValue > 0.5f ? "On" : "Off");
        }
        else if (auto* number = dynamic_cast<juce::AudioParameterFloat*> (parameter))
        {
            expectRange (range, number->range);
            EXPECT_EQ (unit, number->getLabel().isEmpty() ? noUnit : number->getLabel());
            expectNumber (defaultText, defaultValue, "default");
        }
        else
            ADD_FAILURE() << id << " is of a kind the guide does not describe";
    }
}

// Every bed of the layout table, in its order, with its channel count and each zone's speakers.
TEST (UserGuide, LayoutTableIsTheLayoutTheEngineRunsOn)
{
    const auto rows = tableRows ({ "Layout", "Channels", "Front", "Surround", "Rear", "Height", "LFE" });
    ASSERT_EQ (rows.size(), std::size (knownLayouts)) << "one row per bed";

    for (size_t i = 0; i < rows.size(); ++i)
    {
        const auto layout = knownLayouts[i];
        const auto& row = rows[i];
        SCOPED_TRACE ("docs/user-guide.md line " + std::to_string (row.lineNumber));
        ASSERT_EQ (row.cells.size(), 7);
        EXPECT_EQ (row.cells[0], juce::String (layoutName (layout)));
        EXPECT_EQ (row.cells[1], juce::String (channelCountForLayout (layout)));

        // Zone by zone (LFE last), the speakers as sets: the guide orders them as an engineer reads them.
        std::array<juce::StringArray, 5> speakers;
        for (int c = 0; c < channelCountForLayout (layout); ++c)
            speakers[(size_t) speakerInfo (layout, c).zone].add (speakerName (speakerAt (layout, c)));
        for (size_t zone = 0; zone < speakers.size(); ++zone)
        {
            juce::StringArray listed;
            listed.addTokens (row.cells[(int) zone + 2], " ", "");
            listed.removeEmptyStrings();
            listed.sort (false);
            speakers[zone].sort (false);
            EXPECT_EQ (listed, speakers[zone]) << layoutName (layout) << ", column " << zone + 2;
        }
    }
}

TEST (UserGuide, PresetTableNamesTheFactoryPresetsInOrder)
{
    const auto rows = tableRows ({ "Preset", "Character" });
    ASSERT_EQ (rows.size(), factoryPresets().size());
    for (size_t i = 0; i < rows.size(); ++i)
        EXPECT_EQ (rows[i].cells[0], juce::String (factoryPresets()[i].name)) << "line " << rows[i].lineNumber;
}

// The library's tables: every library preset exactly once, under the heading of its category,
// with the targets the library states. Whether the measured figures still hold is the library
// test's business; the tables are regenerated by scripts/make-docs.sh.
TEST (UserGuide, LibraryTablesNameEveryLibraryPresetUnderItsCategoryWithItsTargets)
{
    const auto rows = tableRows ({ "Preset", "Reverb time, target (s)", "Reverb time, measured (s)", "C80, target (dB)",
                                   "C80, measured (dB)" });
    juce::StringArray lines;
    lines.addLines (guideFile.loadFileAsString());
    auto headingAbove = [&lines] (int lineNumber)
    {
        for (int i = lineNumber - 1; i >= 0; --i)
            if (lines[i].startsWith ("#"))
                return lines[i].fromFirstOccurrenceOf (" ", false, false).trim();
        return juce::String();
    };

    EXPECT_EQ (rows.size(), libraryPresets().size());
    for (const auto& preset : libraryPresets())
    {
        SCOPED_TRACE (preset.name);
        const auto row = std::find_if (rows.begin(), rows.end(), [&] (const TableRow& r) { return r.cells[0] == preset.name; });
        ASSERT_NE (row, rows.end()) << "not in the library tables";
        EXPECT_EQ (std::count_if (rows.begin(), rows.end(), [&] (const TableRow& r) { return r.cells[0] == preset.name; }), 1);
        EXPECT_EQ (headingAbove (row->lineNumber), juce::String (preset.category)) << "line " << row->lineNumber;
        expectNumber (row->cells[1], preset.targetReverbTime, "target reverb time");
        expectNumber (row->cells[3].trimCharactersAtStart ("+"), preset.targetC80, "target C80");
    }
}

// Pictures must exist, load and stay small; other relative links must point at files; and
// every picture in docs/images must be one the guide shows.
TEST (UserGuide, EveryPictureAndLinkedFileExists)
{
    const auto text = guideFile.loadFileAsString().toStdString();
    const std::regex link (R"((!?)\[[^\]]*\]\(([^)\s]+)\))");

    juce::Array<juce::File> pictures;
    for (std::sregex_iterator it (text.begin(), text.end(), link), end; it != end; ++it)
    {
        const bool isPicture = (*it)[1].length() > 0;
        const juce::String target ((*it)[2].str());
        if (target.startsWith ("#") || target.contains ("://") || target.startsWith ("mailto:"))
            continue;

        const auto file = docsFolder.getChildFile (target.upToFirstOccurrenceOf ("#", false, false));
        SCOPED_TRACE (target.toStdString());
        ASSERT_TRUE (file.existsAsFile()) << file.getFullPathName();
        if (! isPicture)
            continue;

        pictures.addIfNotAlreadyThere (file);
        EXPECT_TRUE (juce::ImageFileFormat::loadFrom (file).isValid());
        EXPECT_LE (file.getSize(), 512 * 1024) << "keep pictures small";
    }

    EXPECT_GE (pictures.size(), 3) << "the two window views and the decay plot";
    for (const auto& file : docsFolder.getChildFile ("images").findChildFiles (juce::File::findFiles, false))
        EXPECT_TRUE (pictures.contains (file)) << file.getFileName() << " is not shown in the guide";
}
