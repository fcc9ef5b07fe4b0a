/*
 * Turns a multichannel impulse response into figures per channel and per zone, then presents them
 * as a text table, JSON, a decay plot and a correlation picture. measure() fills the report in
 * three passes: each channel alone, then every pair of channels, then the zones, which are built
 * from the channels' summed energies. The output methods only read the report. The preset names,
 * the source speaker and the set decay times are not measured, so the caller has to fill them in
 * before asking for output.
 */
#include "ImpulseReport.h"

#include "Acoustics.h"
#include "Fonts.h"
#include "HostedReverb.h"
#include "Palette.h"

namespace
{
std::vector<float> channelSamples (const juce::AudioBuffer<float>& buffer, int channel)
{
    const auto* data = buffer.getReadPointer (channel);
    return std::vector<float> (data, data + buffer.getNumSamples());
}

// Keeps every `step`-th value, so entry i lies i * step samples into the curve; `step` must be at
// least 1 or the loop would not advance. Values below -120 dB are raised to that floor.
std::vector<double> decimated (const std::vector<double>& curve, int step)
{
    std::vector<double> out;
    for (size_t i = 0; i < curve.size(); i += (size_t) step)
        out.push_back (juce::jmax (-120.0, curve[i]));
    return out;
}

// Zero and negative times print as "-"; decayTimeSeconds() gives a negative time when the curve
// never falls far enough.
juce::String seconds (double s) { return s > 0.0 ? juce::String (s, 2) + " s" : juce::String ("-"); }

// A measured figure with its unit, "-" when not measurable (< 0).
juce::String figure (double value, int decimals, const char* unit)
{
    return value >= 0.0 ? juce::String (value, decimals) + unit : juce::String ("-");
}

// Three decimals are kept: 0.12345 becomes 0.123.
juce::var thousandths (double value) { return std::round (value * 1000.0) / 1000.0; }

// With `nullBelowZero`, negative entries become JSON nulls. That suits the peak tables, where a
// negative entry marks a silent channel; in the signed table a negative value is a real
// correlation and must be kept.
juce::var matrixOf (const std::vector<std::vector<double>>& values, bool nullBelowZero)
{
    juce::Array<juce::var> rows;
    for (const auto& rowValues : values)
    {
        juce::Array<juce::var> row;
        for (double v : rowValues)
            row.add (nullBelowZero && v < 0.0 ? juce::var() : thousandths (v));
        rows.add (row);
    }
    return rows;
}

juce::var orNull (double value, bool valid) { return valid ? juce::var (value) : juce::var(); }

const juce::Colour zoneColours[4] = { juce::Colour (0xff2e4a62), juce::Colour (0xffb5763a), juce::Colour (0xff5b8c5a),
                                      juce::Colour (0xff8a4f7d) };
} // namespace

const char* zoneName (int zone)
{
    static const char* names[] = { "Front", "Surround", "Rear", "Height" };
    // Any number outside 0 to 3 reads as LFE, which covers the -1 that zoneOfChannel() gives.
    return zone >= 0 && zone < 4 ? names[zone] : "LFE";
}

// `response` must hold its channels in the order of `layout`, with the impulse at sample 0.
// Figures other than `all` skip the late spectrum, the echo density and the peak correlation
// tables.
ImpulseReport ImpulseReport::measure (const juce::AudioBuffer<float>& response, const juce::AudioChannelSet& layout,
                                      double sampleRate, Figures figures)
{
    ImpulseReport report;
    report.sampleRate = sampleRate;
    report.layoutName = nameOfChannelSet (layout);
    // At least one sample, so that decimated() advances at low sample rates too.
    const int step = juce::jmax (1, (int) std::lround (report.curveStepSeconds * sampleRate));
    // In samples: 4800 at 48 kHz.
    const auto tailStart = (size_t) (acoustics::tailStartSeconds * sampleRate);
    const int numChannels = response.getNumChannels();

    // The direct sound is the first sample: the plug-in has no latency and its wet path
    // starts later, so everything after it is reverb.
    std::vector<std::vector<float>> wet;
    // Squared samples summed over each zone's live channels: the reverb at full bandwidth, the
    // reverb in the clarity band, and the whole response in that band with the direct sound
    // included.
    std::array<std::vector<double>, 4> zoneWetEnergy, zoneWetBandEnergy, zoneBandEnergy;
    std::array<int, 4> zoneChannelCount {};

    for (int ch = 0; ch < numChannels; ++ch)
    {
        auto full = channelSamples (response, ch);
        auto w = full;
        // Takes the direct sound out of the copy used for the reverb figures. `full` keeps it for
        // C80, where it counts as early energy.
        if (! w.empty())
            w[0] = 0.0f;

        Measures m;
        m.name = juce::AudioChannelSet::getAbbreviatedChannelTypeName (layout.getTypeOfChannel (ch));
        m.speaker = engineSpeakerName (layout, ch);
        m.zone = zoneOfChannel (layout, ch);
        const auto wetEnergy = acoustics::squared (w);
        double wetTotal = 0.0;
        for (double e : wetEnergy)
            wetTotal += e;
        // A total energy of 1e-12 is -120 dB. At or below that the channel counts as having no
        // reverb, which also keeps zero out of the logarithm for the wet level.
        m.hasWet = wetTotal > 1e-12;

        if (m.hasWet)
        {
            const auto curve = acoustics::schroederCurveDb (wetEnergy);
            m.t30 = acoustics::t30Seconds (curve, sampleRate);
            m.edt = acoustics::edtSeconds (curve, sampleRate);
            m.wetDb = 10.0 * std::log10 (wetTotal);
            // C80 is taken from the full response and the mid-band decay time from the reverb
            // alone, so the band filter runs twice.
            const auto bandEnergy = acoustics::squared (acoustics::clarityBand (full, sampleRate));
            const auto wetBandEnergy = acoustics::squared (acoustics::clarityBand (w, sampleRate));
            m.c80 = acoustics::c80Db (bandEnergy, sampleRate);
            m.t30Mid = acoustics::t30Seconds (acoustics::schroederCurveDb (wetBandEnergy), sampleRate);
            m.decayCurveDb = decimated (curve, step);

            // Adds energies rather than samples, so speakers in opposite phase can't cancel each
            // other. The first channel sizes the sum with zeros; later ones have the same length
            // because they come from the same buffer.
            auto accumulate = [] (std::vector<double>& sum, const std::vector<double>& add)
            {
                sum.resize (add.size(), 0.0);
                for (size_t i = 0; i < add.size(); ++i)
                    sum[i] += add[i];
            };
            accumulate (zoneWetEnergy[(size_t) m.zone], wetEnergy);
            accumulate (zoneWetBandEnergy[(size_t) m.zone], wetBandEnergy);
            accumulate (zoneBandEnergy[(size_t) m.zone], bandEnergy);
            ++zoneChannelCount[(size_t) m.zone];

            if (figures == Figures::all && m.zone >= 0)
            {
                // Measured on the copy without the direct sound, so the onset is that of the
                // reverb and not sample 0.
                const auto onset = acoustics::onsetOf (w);
                const auto late = acoustics::lateSpectrum (w, sampleRate, onset);
                m.rippleDb = late.rippleDb;
                m.sharePercent = late.sharePercent;
                m.echoDensitySeconds = acoustics::echoDensitySeconds (w, sampleRate, onset);
            }
        }

        report.channels.push_back (m);
        // Silent channels are stored too: the indices of `wet` and `report.channels` must both
        // stay equal to the bus channel, since the tables below are indexed by it.
        wet.push_back (std::move (w));
    }

    // Signed correlation at lag 0, where a silent channel gives 0. The peak tables below differ:
    // they hold magnitudes, search a range of lags and mark silence with a negative entry.
    report.tailCorrelations.assign ((size_t) numChannels, std::vector<double> ((size_t) numChannels, 0.0));
    for (int a = 0; a < numChannels; ++a)
        for (int b = 0; b < numChannels; ++b)
            report.tailCorrelations[(size_t) a][(size_t) b] = acoustics::correlation (wet[(size_t) a], wet[(size_t) b], tailStart);

    // How alike the reverb channels are; the LFE carries none, so it stays out of the tables.
    if (figures == Figures::all)
    {
        report.peakTailCorrelations = acoustics::tailCorrelations (wet, sampleRate);
        report.peakEarlyCorrelations = acoustics::earlyCorrelations (wet, sampleRate);
    }
    // Writes -1 over the row and the column of each channel without a zone, the same mark a silent
    // channel has. The tables are empty when the figures were not asked for, and are then left
    // alone.
    for (auto* matrix : { &report.peakTailCorrelations, &report.peakEarlyCorrelations })
        for (int a = 0; a < numChannels; ++a)
            if (report.channels[(size_t) a].zone < 0 && ! matrix->empty())
                for (int b = 0; b < numChannels; ++b)
                    (*matrix)[(size_t) a][(size_t) b] = (*matrix)[(size_t) b][(size_t) a] = -1.0;
    // The diagonal is left out, since a live channel's correlation with itself is 1 and would hide
    // the others. The -1 marks can't win over a live pair, whose value is at least 0.
    for (int a = 0; a < numChannels && ! report.peakTailCorrelations.empty(); ++a)
        for (int b = 0; b < numChannels; ++b)
            if (b != a)
                report.channels[(size_t) a].maxTailCorrelation = juce::jmax (report.channels[(size_t) a].maxTailCorrelation,
                                                                             report.peakTailCorrelations[(size_t) a][(size_t) b]);

    for (int zone = 0; zone < 4; ++zone)
    {
        const int count = zoneChannelCount[(size_t) zone];
        // Zones without a live channel get no entry, so `zones` may hold fewer than four. Code
        // that reads it must go by the `zone` field, not by the position in the list.
        if (count == 0)
            continue;

        Measures m;
        m.name = zoneName (zone);
        m.zone = zone;
        m.hasWet = true;
        auto energy = zoneWetEnergy[(size_t) zone];
        double total = 0.0;
        for (auto& e : energy)
            total += e;
        // The zone's decay is that of its summed energy, not the mean of its channels' decay
        // times, so louder channels weigh more.
        const auto curve = acoustics::schroederCurveDb (energy);
        m.t30 = acoustics::t30Seconds (curve, sampleRate);
        m.edt = acoustics::edtSeconds (curve, sampleRate);
        m.t30Mid = acoustics::t30Seconds (acoustics::schroederCurveDb (zoneWetBandEnergy[(size_t) zone]), sampleRate);
        // Mean energy per live channel, which keeps zones of different sizes comparable: two
        // channels of energy 0.5 each give 1.0 / 2, about -3 dB, the same as one such channel
        // alone.
        m.wetDb = 10.0 * std::log10 (total / count);
        // A ratio of energies, so the number of channels cancels out and the sum needs no
        // division.
        m.c80 = acoustics::c80Db (zoneBandEnergy[(size_t) zone], sampleRate);
        m.decayCurveDb = decimated (curve, step);

        double sum = 0.0;
        int pairs = 0;
        // Starting b above a takes each pair once and skips the diagonal: four live channels make
        // 6 pairs.
        for (int a = 0; a < numChannels; ++a)
            for (int b = a + 1; b < numChannels; ++b)
                if (report.channels[(size_t) a].zone == zone && report.channels[(size_t) b].zone == zone
                    && report.channels[(size_t) a].hasWet && report.channels[(size_t) b].hasWet)
                {
                    sum += report.tailCorrelations[(size_t) a][(size_t) b];
                    ++pairs;
                }
        // The mean keeps signs, so 0.4 and -0.4 average to 0. A zone with a single live channel
        // has no pairs and reads 1.
        m.tailCorrelation = pairs > 0 ? sum / pairs : 1.0;
        report.zones.push_back (m);
    }

    return report;
}

// Each zone's row is followed by its channels, indented, and the channels without a zone come
// last. The header's column widths are repeated in `row` below and must be changed together with
// it.
juce::String ImpulseReport::toTable() const
{
    juce::String text;
    text << "Impulse response of \"" << presetName << "\", " << layoutName << " at " << juce::String (sampleRate / 1000.0, 1)
         << " kHz, impulse into " << (sourceSpeaker.isNotEmpty() ? sourceSpeaker : juce::String ("every speaker")) << "\n";
    text << juce::String ("zone/ch").paddedRight (' ', 10) << juce::String ("set").paddedLeft (' ', 8)
         << juce::String ("T30").paddedLeft (' ', 9) << juce::String ("T30 mid").paddedLeft (' ', 9)
         << juce::String ("EDT").paddedLeft (' ', 9)
         << juce::String ("C80").paddedLeft (' ', 10) << juce::String ("wet").paddedLeft (' ', 10)
         << juce::String ("tail corr").paddedLeft (' ', 11) << juce::String ("max corr").paddedLeft (' ', 10)
         << juce::String ("ripple").paddedLeft (' ', 10) << juce::String ("share").paddedLeft (' ', 9)
         << juce::String ("dense at").paddedLeft (' ', 10) << "\n";

    // Shared by zone and channel rows. The set decay time is looked up for zones only, because a
    // channel's zone may be -1 and can't be used as an index.
    auto row = [&] (const Measures& m, bool isZone)
    {
        text << (isZone ? m.name : "  " + m.name).paddedRight (' ', 10);
        text << (isZone ? seconds (zoneDecaySettings[(size_t) m.zone]) : juce::String()).paddedLeft (' ', 8);
        if (! m.hasWet)
        {
            // 18 characters span the T30 and T30 mid columns, 9 each.
            text << juce::String ("no reverb").paddedLeft (' ', 18) << "\n";
            return;
        }
        text << seconds (m.t30).paddedLeft (' ', 9) << seconds (m.t30Mid).paddedLeft (' ', 9) << seconds (m.edt).paddedLeft (' ', 9)
             << (juce::String (m.c80, 1) + " dB").paddedLeft (' ', 10) << (juce::String (m.wetDb, 1) + " dB").paddedLeft (' ', 10);
        // A zone row ends with its mean tail correlation. A channel row leaves that column blank
        // and goes on with the four figures that exist per channel only.
        if (isZone)
            text << juce::String (m.tailCorrelation, 2).paddedLeft (' ', 11);
        else
            text << juce::String().paddedLeft (' ', 11) << figure (m.maxTailCorrelation, 2, "").paddedLeft (' ', 10)
                 << figure (m.rippleDb, 2, " dB").paddedLeft (' ', 10) << figure (m.sharePercent, 2, " %").paddedLeft (' ', 9)
                 << figure (m.echoDensitySeconds, 3, " s").paddedLeft (' ', 10);
        text << "\n";
    };

    for (const auto& zone : zones)
    {
        row (zone, true);
        for (const auto& ch : channels)
            if (ch.zone == zone.zone)
                row (ch, false);
    }
    for (const auto& ch : channels)
        if (ch.zone < 0)
            row (ch, false);
    return text;
}

// Figures that could not be measured are written as null rather than as their negative marker, so
// a reader can't take the marker for a value.
juce::String ImpulseReport::toJson() const
{
    // The fields zones and channels have in common; each loop below adds its own. The object comes
    // back as a raw pointer and has to be wrapped in a juce::var, which takes over its
    // reference-counted lifetime.
    auto measuresObject = [] (const Measures& m)
    {
        auto* o = new juce::DynamicObject();
        o->setProperty ("name", m.name);
        o->setProperty ("zone", zoneName (m.zone));
        o->setProperty ("t30Seconds", orNull (m.t30, m.t30 > 0.0));
        o->setProperty ("t30MidBandSeconds", orNull (m.t30Mid, m.t30Mid > 0.0));
        o->setProperty ("edtSeconds", orNull (m.edt, m.edt > 0.0));
        // C80 and the wet level may rightly be negative, so validity comes from `hasWet` and not
        // from the sign.
        o->setProperty ("c80Db", orNull (m.c80, m.hasWet));
        o->setProperty ("wetLevelDb", orNull (m.wetDb, m.hasWet));
        return o;
    };

    auto* root = new juce::DynamicObject();
    root->setProperty ("preset", presetName);
    root->setProperty ("layout", layoutName);
    root->setProperty ("sampleRate", sampleRate);
    root->setProperty ("excitation", "unit impulse on " + (sourceSpeaker.isNotEmpty() ? "input channel " + sourceSpeaker : juce::String ("every input channel"))
                                         + " at sample 0");
    // Null stands for an impulse into every channel.
    root->setProperty ("sourceSpeaker", sourceSpeaker.isNotEmpty() ? juce::var (sourceSpeaker) : juce::var());
    root->setProperty ("clarityBand", "500 Hz to 2000 Hz");
    root->setProperty ("peakCorrelationLagSeconds", acoustics::correlationLagSeconds);
    root->setProperty ("tailFromSeconds", acoustics::tailStartSeconds);

    juce::Array<juce::var> zoneList, channelList;
    for (const auto& z : zones)
    {
        auto* o = measuresObject (z);
        o->setProperty ("decaySettingSeconds", zoneDecaySettings[(size_t) z.zone]);
        o->setProperty ("tailCorrelation", z.tailCorrelation);
        zoneList.add (juce::var (o));
    }
    for (const auto& c : channels)
    {
        auto* o = measuresObject (c);
        o->setProperty ("maxTailCorrelation", c.maxTailCorrelation >= 0.0 ? thousandths (c.maxTailCorrelation) : juce::var());
        o->setProperty ("lateRippleDb", orNull (c.rippleDb, c.rippleDb >= 0.0));
        o->setProperty ("lateSharePercent", orNull (c.sharePercent, c.sharePercent >= 0.0));
        o->setProperty ("echoDensitySeconds", orNull (c.echoDensitySeconds, c.echoDensitySeconds >= 0.0));
        channelList.add (juce::var (o));
    }
    root->setProperty ("zones", zoneList);
    root->setProperty ("channels", channelList);
    // Signed values, so negative entries are written as they are; the two peak tables turn theirs
    // into nulls.
    root->setProperty ("tailCorrelation", matrixOf (tailCorrelations, false));
    root->setProperty ("tailPeakCorrelation", matrixOf (peakTailCorrelations, true));
    root->setProperty ("earlyPeakCorrelation", matrixOf (peakEarlyCorrelations, true));
    return juce::JSON::toString (juce::var (root));
}

// Draws each zone's measured decay curve with a thin line for the decay its setting asks for, so
// the two slopes can be compared by eye.
juce::Image ImpulseReport::plot (int width, int height) const
{
    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colour (0xfff4f1ea));

    // Leaves 70 px on the left for the level labels, 30 on the right, 50 above for the title and
    // 60 below for the time labels and the legend.
    const auto area = juce::Rectangle<float> (70.0f, 50.0f, (float) width - 100.0f, (float) height - 110.0f);
    // The time axis ends 20 % past the longest set decay and is never shorter than 0.5 s: a
    // longest setting of 2 s gives 2.4 s.
    double longest = 0.5;
    for (const auto& z : zones)
        longest = juce::jmax (longest, zoneDecaySettings[(size_t) z.zone] * 1.2);
    const double floorDb = -70.0;

    // Linear maps from seconds and decibels to pixels. Both dB values are negative, so their ratio
    // grows downwards: -35 dB lies at 35 / 70, half the plot's height.
    auto xFor = [&] (double t) { return area.getX() + (float) (t / longest) * area.getWidth(); };
    auto yFor = [&] (double db) { return area.getY() + (float) (db / floorDb) * area.getHeight(); };

    g.setColour (juce::Colour (0xffd8d2c4));
    for (double db = 0.0; db >= floorDb; db -= 10.0)
        g.drawHorizontalLine ((int) yFor (db), area.getX(), area.getRight());
    // Lines every half second, or every second once the axis is longer than 4 s. The label loop
    // below repeats this step and must keep to it.
    for (double t = 0.0; t <= longest; t += longest > 4.0 ? 1.0 : 0.5)
        g.drawVerticalLine ((int) xFor (t), area.getY(), area.getBottom());

    g.setColour (juce::Colour (0xff1d2126));
    g.setFont (14.0f);
    for (double db = 0.0; db >= floorDb; db -= 10.0)
        g.drawText (juce::String ((int) db) + " dB", 0, (int) yFor (db) - 8, 62, 16, juce::Justification::centredRight);
    for (double t = 0.0; t <= longest; t += longest > 4.0 ? 1.0 : 0.5)
        g.drawText (juce::String (t, 1) + " s", (int) xFor (t) - 30, (int) area.getBottom() + 6, 60, 16, juce::Justification::centred);
    g.setFont (18.0f);
    g.drawText ("Energy decay per zone: \"" + presetName + "\", " + layoutName + ", " + juce::String (sampleRate / 1000.0, 1) + " kHz",
                area.getX(), 14.0f, area.getWidth(), 24.0f, juce::Justification::centredLeft);

    float legendX = area.getX();
    for (const auto& z : zones)
    {
        const auto colour = zoneColours[(size_t) z.zone];
        juce::Path curve;
        for (size_t i = 0; i < z.decayCurveDb.size(); ++i)
        {
            const double t = (double) i * curveStepSeconds;
            // A decay curve never rises, so after the first point below the floor or past the axis
            // there is nothing left to draw.
            if (t > longest || z.decayCurveDb[i] < floorDb)
                break;
            const auto point = juce::Point<float> (xFor (t), yFor (z.decayCurveDb[i]));
            i == 0 ? curve.startNewSubPath (point) : curve.lineTo (point);
        }
        g.setColour (colour);
        g.strokePath (curve, juce::PathStrokeType (2.2f));

        // Where the zone's setting says the tail should be 60 dB down.
        const double setting = zoneDecaySettings[(size_t) z.zone];
        g.setColour (colour.withAlpha (0.6f));
        // From 0 dB at time zero to -60 dB at the set time. If the set time lay beyond the axis,
        // the line would end early at the same slope: 3 s on a 2.4 s axis would stop at -48 dB.
        // The 1e-3 keeps a setting of zero from dividing by zero.
        g.drawLine (xFor (0.0), yFor (0.0), xFor (juce::jmin (setting, longest)),
                    yFor (-60.0 * juce::jmin (1.0, longest / juce::jmax (setting, 1e-3))), 1.0f);

        g.setColour (colour);
        g.fillRect (legendX, (float) height - 34.0f, 14.0f, 14.0f);
        g.setColour (juce::Colour (0xff1d2126));
        g.setFont (14.0f);
        const auto label = z.name + "  T30 " + seconds (z.t30) + " (set " + seconds (setting) + ")";
        g.drawText (label, (int) legendX + 20, height - 37, 240, 20, juce::Justification::centredLeft);
        // The swatch and label fill 260 px, so with the first one at x = 70, four zones need an
        // image at least 1110 px wide.
        legendX += 260.0f;
    }
    return image;
}

// Indices of the channels the picture shows, grouped by zone rather than in bus order; the
// picture's zone gaps depend on that grouping. The diagonal tells live channels from silent ones
// and from the LFE, whose entries are negative. With fewer than two there is no pair to show, and
// the list is empty.
std::vector<size_t> ImpulseReport::correlatedChannels() const
{
    std::vector<size_t> shown;
    for (int zone = 0; zone < 4; ++zone)
        for (size_t ch = 0; ch < channels.size() && ch < peakTailCorrelations.size(); ++ch)
            if (channels[ch].zone == zone && peakTailCorrelations[ch][ch] > 0.0)
                shown.push_back (ch);
    return shown.size() >= 2 ? shown : std::vector<size_t>();
}

// A square grid of the peak tail correlations, one row and one column per channel from
// correlatedChannels(), laid out from the space left between the title and the legend.
juce::Image ImpulseReport::correlationPicture (int width, int height) const
{
    using hvui::Palette;
    const auto shown = correlatedChannels();
    const auto none = Palette::paper.interpolatedWith (juce::Colours::white, 0.7f);
    // Blends from a pale tone at 0 to the accent colour at 1; values outside that range are
    // clamped.
    auto shade = [&] (double value) { return none.interpolatedWith (Palette::accent, (float) juce::jlimit (0.0, 1.0, value)); };

    juce::Image image (juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.fillAll (Palette::paper);

    const float margin = 28.0f;
    const float contentWidth = (float) width - 2.0f * margin;
    g.setColour (Palette::ink);
    g.setFont (hvui::displayFont (24.0f, true, 0.0f));
    // Given as UTF-8 explicitly, since a juce::String made from a plain char pointer expects
    // ASCII.
    const juce::String openQuote (juce::CharPointer_UTF8 ("\xe2\x80\x9c")), closeQuote (juce::CharPointer_UTF8 ("\xe2\x80\x9d"));
    // The starting preset's name, when there is one, takes the place of the preset name in the
    // title.
    g.drawText ("Tail correlation: " + openQuote + (startingPreset.isNotEmpty() ? startingPreset : presetName) + closeQuote + ", "
                    + layoutName + ", " + juce::String (sampleRate / 1000.0, 1) + " kHz",
                juce::Rectangle<float> (margin, 20.0f, contentWidth, 30.0f), juce::Justification::centredLeft);

    juce::String source = "every speaker";
    // The source is matched by the framework's abbreviation but shown by the engine's name.
    // Without a match the text stays at "every speaker".
    for (const auto& ch : channels)
        if (ch.name == sourceSpeaker)
            source = ch.speaker;
    juce::StringArray subtitle { "Impulse into " + source };
    if (settingsText.isNotEmpty())
        subtitle.add (settingsText);
    g.setColour (Palette::inkSoft);
    g.setFont (hvui::textFont (19.0f, false, 0.0f));
    g.drawFittedText (subtitle.joinIntoString (", "), juce::Rectangle<float> (margin, 54.0f, contentWidth, 48.0f).toNearestInt(),
                      juce::Justification::topLeft, 2, 1.0f);

    // The grid: a cell per pair, the zones set apart by a wider gap.
    const float labelSize = 56.0f, gap = 3.0f, zoneGap = 12.0f, legendHeight = 96.0f, top = 104.0f + labelSize;
    const int count = (int) shown.size();
    // The channels are grouped by zone, so each change between neighbours is one gap: zones 0, 0,
    // 0, 1, 1 have a single break.
    int zoneBreaks = 0;
    for (size_t i = 1; i < shown.size(); ++i)
        zoneBreaks += channels[shown[i]].zone != channels[shown[i - 1]].zone ? 1 : 0;
    // The smaller of the free width and height, less the zone gaps, so the cells can be square.
    const float room = juce::jmin (contentWidth - labelSize, (float) height - top - legendHeight - 16.0f) - (float) zoneBreaks * zoneGap;
    // Whole pixels per cell. In a 900 by 900 image with 11 channels in four zones, the free height
    // of 628 less 36 for three gaps leaves 592, so a cell is 53 and the grid 53 * 11 + 36 = 619
    // wide. With no channels the cell is 0 instead of a division by zero.
    const float cell = count > 0 ? std::floor (room / (float) count) : 0.0f;
    const float gridSize = cell * (float) count + (float) zoneBreaks * zoneGap;
    const float left = margin + labelSize + std::floor ((contentWidth - labelSize - gridSize) / 2.0f);

    // Where each channel's cell starts. Rows and columns share these offsets, which keeps the
    // diagonal straight across the zone gaps.
    std::vector<float> offsets;
    float position = 0.0f;
    for (size_t i = 0; i < shown.size(); ++i)
    {
        if (i > 0 && channels[shown[i]].zone != channels[shown[i - 1]].zone)
            position += zoneGap;
        offsets.push_back (position);
        position += cell;
    }

    // The digits grow with the cell but stay between 13 and 22: a 53 px cell gives 15.9.
    const auto valueFont = hvui::displayFont (juce::jlimit (13.0f, 22.0f, 0.3f * cell), false, 0.0f);
    for (size_t row = 0; row < shown.size(); ++row)
    {
        const auto& speaker = channels[shown[row]];
        // The speaker the impulse went into has its labels in bold and in the accent colour. When
        // every speaker was fed, no label stands out.
        const bool isSource = speaker.name == sourceSpeaker;
        g.setColour (isSource ? Palette::accent : Palette::ink);
        g.setFont (hvui::textFont (18.0f, isSource, 0.0f));
        g.drawText (speaker.speaker, juce::Rectangle<float> (left - labelSize, top + offsets[row], labelSize - 10.0f, cell),
                    juce::Justification::centredRight);
        // The table is symmetric, so the same channel labels the row and the column at this
        // offset, and one loop draws both.
        g.drawText (speaker.speaker, juce::Rectangle<float> (left + offsets[row], top - labelSize, cell, labelSize - 8.0f),
                    juce::Justification::centredBottom);

        // The labels use another font, so the values' font has to be set again in every row.
        g.setFont (valueFont);
        for (size_t column = 0; column < shown.size(); ++column)
        {
            const double value = peakTailCorrelations[shown[row]][shown[column]];
            // Half the gap is taken off each side, which leaves 3 px between neighbouring cells.
            const auto box = juce::Rectangle<float> (left + offsets[column], top + offsets[row], cell, cell).reduced (gap / 2.0f);
            g.setColour (shade (value));
            g.fillRect (box);
            // Above 0.5 the shading is strong enough that the number is drawn in the light paper
            // colour to stay readable.
            g.setColour (value > 0.5 ? Palette::paper : Palette::ink);
            g.drawText (juce::String (value, 2), box, juce::Justification::centred);
        }
    }

    // The legend: the shading's scale, what a value is, and what is left out.
    const float legendTop = (float) height - legendHeight;
    const auto bar = juce::Rectangle<float> (margin, legendTop + 8.0f, 220.0f, 18.0f);
    // Uses the cells' own shading function for both ends, so the scale follows any change to the
    // colours.
    g.setGradientFill (juce::ColourGradient (shade (0.0), bar.getX(), 0.0f, shade (1.0), bar.getRight(), 0.0f, false));
    g.fillRect (bar);
    g.setColour (Palette::muted);
    g.drawRect (bar, 1.0f);
    g.setColour (Palette::ink);
    g.setFont (hvui::displayFont (16.0f, false, 0.0f));
    for (double tick : { 0.0, 0.5, 1.0 })
        g.drawText (juce::String (tick, 1),
                    juce::Rectangle<float> (bar.getX() + (float) tick * bar.getWidth() - 20.0f, bar.getBottom() + 4.0f, 40.0f, 18.0f),
                    juce::Justification::centred);

    // Every channel missing from the grid is named, the LFE among them.
    juce::StringArray leftOut;
    for (size_t ch = 0; ch < channels.size(); ++ch)
        if (std::find (shown.begin(), shown.end(), ch) == shown.end())
            leftOut.add (channels[ch].speaker);
    // The literal is split after the plus-minus sign because a hex escape takes in all the hex
    // digits that follow it; joined, the "20" would become part of the escape.
    juce::String explanation (juce::CharPointer_UTF8 ("Each cell: the largest |correlation| of the two speakers' tails, from "
                                                      "100 ms after the impulse to the end, within \xc2\xb1" "20 ms of lag. "
                                                      "1: one signal; near 0: independent tails."));
    if (! leftOut.isEmpty())
        explanation << " Not shown, no reverb tail: " << leftOut.joinIntoString (", ") << ".";
    g.setColour (Palette::inkSoft);
    g.setFont (hvui::textFont (16.0f, false, 0.0f));
    // Takes the width between the scale and the right margin, where the text is fitted into at
    // most three lines.
    const auto textArea = juce::Rectangle<float> (bar.getRight() + 24.0f, legendTop, (float) width - margin - bar.getRight() - 24.0f, 72.0f);
    g.drawFittedText (explanation, textArea.toNearestInt(), juce::Justification::topLeft, 3, 1.0f);
    return image;
}
