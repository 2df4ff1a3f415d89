// FoldCase throughput on inputs shaped like what queries fold: file names,
// media titles in several scripts, and long descriptive text. Also times the
// mapping's lookup against an ordered map of the same rows.
//
//   fold_case_benchmark [seconds per measurement, default 1]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <utility>
#include <vector>
#include "text/CaseFolding.h"
#include "text/CaseFoldingTable.h"

namespace {

using Clock = std::chrono::steady_clock;

KXString Utf16(const std::u16string& text)
{
    return KXString(text.begin(), text.end());
}

std::vector<KXString> FileNames()
{
    const char16_t* names[] = {
        u"IMG_20230815_142301.JPG",
        u"Quarterly Report (final).docx",
        u"README.md",
        u"01 - Opening Theme.mp3",
        u"DSC00421.NEF",
        u"invoice-2024-03.pdf",
        u"Holiday Video.MP4",
        u"setup_x86.exe",
        u"Thumbs.db",
        u"Track 12.flac",
        u"notes.txt",
        u"Presentation_v2_FINAL.pptx",
    };
    std::vector<KXString> result;
    for (const char16_t* name : names) result.push_back(Utf16(name));
    return result;
}

std::vector<KXString> MixedTitles()
{
    const char16_t* titles[] = {
        u"Die Gro\u00DFe Stra\u00DFe nach M\u00FCNCHEN",
        u"\u039F\u0394\u03A5\u03A3\u03A3\u0395\u0399\u0391 \u2013 \u0399\u03B8\u03AC\u03BA\u03B7",
        u"\u0412\u041E\u0419\u041D\u0410 \u0418 \u041C\u0418\u0420, \u0442\u043E\u043C 1",
        u"\u00C4rger im \u00D6LFELD (Live)",
        u"\u0386\u03BD\u03BF\u03B9\u03BE\u03B7 \u03C3\u03C4\u03B7\u03BD \u0391\u0398\u0397\u039D\u0391",
        u"\u0427\u0430\u0439\u043A\u043E\u0432\u0441\u043A\u0438\u0439: "
        u"\u041B\u0415\u0411\u0415\u0414\u0418\u041D\u041E\u0415 \u041E\u0417\u0415\u0420\u041E",
    };
    std::vector<KXString> result;
    for (const char16_t* title : titles) result.push_back(Utf16(title));
    return result;
}

std::vector<KXString> LongText()
{
    KXString text;
    const KXString paragraph =
        Utf16(u"The Quick Brown Fox Jumps Over The Lazy Dog. Fu\u00DFg\u00E4nger \u00FCBERQUEREN die STRASSE. "
              u"\u0397 \u0393\u03A1\u0397\u0393\u039F\u03A1\u0397 \u039A\u0391\u03A6\u0395 "
              u"\u0391\u039B\u0395\u03A0\u039F\u03A5. "
              u"\u0421\u042A\u0415\u0428\u042C \u0416\u0415 \u0415\u0429\u0401 \u042D\u0422\u0418\u0425 "
              u"\u041C\u042F\u0413\u041A\u0418\u0425. ");
    while (text.size() < 64 * 1024) text += paragraph;
    return {text};
}

// Repeats round() for the given time in five trials and returns the best
// trial's rate in units per second; the best trial is the one least disturbed
// by other work on the machine.
template <typename Round>
double BestRate(double seconds, size_t unitsPerRound, Round round)
{
    const auto trialLength = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds / 5));
    double best = 0;
    for (int trial = 0; trial < 5; ++trial) {
        size_t rounds = 0;
        const Clock::time_point start = Clock::now();
        Clock::time_point now = start;
        while (now - start < trialLength) {
            round();
            ++rounds;
            now = Clock::now();
        }
        best = std::max(best, static_cast<double>(unitsPerRound * rounds) /
                                  std::chrono::duration<double>(now - start).count());
    }
    return best;
}

// The sums keep the optimiser from dropping the work.
double FoldThroughput(const std::vector<KXString>& inputs, double seconds)
{
    size_t unitsPerRound = 0;
    for (const KXString& input : inputs) unitsPerRound += input.size();
    KXString folded;
    size_t checksum = 0;
    const double rate = BestRate(seconds, unitsPerRound, [&] {
        for (const KXString& input : inputs) {
            FoldCase(input, folded);
            checksum += folded.size();
        }
    });
    if (checksum == 0) std::puts("nothing folded");
    return rate;
}

template <typename LookupOnce>
double LookupRate(const KXString& text, double seconds, LookupOnce lookup)
{
    size_t hits = 0;
    const double rate = BestRate(seconds, text.size(), [&] {
        for (KXCHAR unit : text) hits += lookup(static_cast<int32_t>(unit));
    });
    if (hits == 0) std::puts("no lookup hit");
    return rate;
}

} // namespace

int main(int argc, char** argv)
{
    const double seconds = argc > 1 ? std::atof(argv[1]) : 1.0;

    const struct
    {
        const char* name;
        std::vector<KXString> inputs;
    } workloads[] = {
        {"ASCII file names (12 names, 5-27 units)", FileNames()},
        {"German/Greek/Cyrillic titles (6 titles)", MixedTitles()},
        {"long mixed text (one 64K-unit string)", LongText()},
    };
    std::printf("FoldCase throughput, code units per second\n");
    for (const auto& workload : workloads)
        std::printf("  %-44s %10.1f M units/s\n", workload.name, FoldThroughput(workload.inputs, seconds) / 1e6);

    std::map<int32_t, std::pair<int32_t, int32_t>> orderedMap;
    for (const CaseFoldingEntry& entry : g_caseFoldingTable) {
        if (entry.status == 'C' || entry.status == 'F') orderedMap[entry.codePoint] = {entry.first, entry.second};
    }
    const CFullCaseFoldingMapping& mapping = *ModuleCaseFoldingMapping();
    const KXString text = LongText().front();
    std::printf("Lookup of each unit of the long text, lookups per second\n");
    std::printf("  %-44s %10.1f M/s\n", "CFullCaseFoldingMapping::Lookup",
                LookupRate(text, seconds, [&](int32_t codePoint) {
                    int32_t first = 0;
                    int32_t second = 0;
                    return mapping.Lookup(codePoint, first, second) ? 1 : 0;
                }) / 1e6);
    std::printf("  %-44s %10.1f M/s\n", "std::map::find (ordered map baseline)",
                LookupRate(text, seconds, [&](int32_t codePoint) {
                    return orderedMap.find(codePoint) != orderedMap.end() ? 1 : 0;
                }) / 1e6);
    return 0;
}
