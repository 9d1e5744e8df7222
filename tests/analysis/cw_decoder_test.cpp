// One signal's decoder against Morse keyed by the test keyer, the blanker of its neighbours' key
// edges, and callsigns found in text.

#include "analysis/cw_decoder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "analysis/edge_blanker.h"
#include "keyed_cw.h"

namespace keblor {
namespace {

constexpr std::string_view QSO = "CQ CQ DE DL1ABC DL1ABC K THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 ?/.,-";

std::string Trimmed(std::string_view s) {
  while (!s.empty() && s.back() == ' ') s.remove_suffix(1);
  return std::string(s);
}

// Clean keying at the ends and middle of the usual speeds: every character, space and the
// call; a dot or dash misjudged, a gap split wrongly or the first characters lost would show.
TEST(CwDecoder, CleanTextDecodesExactly) {
  for (double wpm : {15.0, 25.0, 40.0}) {
    SCOPED_TRACE(wpm);
    Keying k;
    k.wpm = wpm;
    CwDecoder d;
    EXPECT_EQ(Trimmed(Decode(KeyedCw(QSO, k), k.pitchHz, d)), QSO);
    EXPECT_EQ(d.Callsign(), "DL1ABC");
  }
}

// At 0 dB in 500 Hz a few characters in a hundred may be wrong, not more; also at 40 WPM, whose
// short dots its matched filter barely sees: read on its timing grid (0.16 on its threshold). A
// hand there, whose edges wander off any grid, is read on its threshold (0.86 on the grid).
TEST(CwDecoder, ZeroDbDecodesWithFewErrors) {
  struct Case {
    double wpm, jitter;
    unsigned seed;
    double most;
  };
  const std::string sent = std::string(QSO) + " " + std::string(QSO);
  for (const Case c : {Case{20.0, 0.0, 1, 0.03}, Case{20.0, 0.0, 2, 0.03}, Case{40.0, 0.0, 6, 0.03}, Case{30.0, 0.25, 6, 0.2}}) {
    SCOPED_TRACE(c.wpm);
    Keying k;
    k.wpm = c.wpm;
    k.jitter = c.jitter;
    k.dashDots = c.jitter > 0.0 ? 3.5 : 3.0;
    k.snrDb = 0.0;
    k.seed = c.seed;
    CwDecoder d;
    EXPECT_LE(CharacterErrorRate(sent, Decode(KeyedCw(sent, k), k.pitchHz, d)), c.most) << d.Text();
  }
}

// Heavy hand keying (dashes 3.5 dots, every length off by up to 10 %) and Farnsworth spacing
// (characters at 25 WPM, gaps for 10 WPM, which a fixed 5-dot word gap would split into words).
TEST(CwDecoder, HandKeyingAndFarnsworthSpacing) {
  Keying hand;
  hand.wpm = 18.0;
  hand.dashDots = 3.5;
  hand.jitter = 0.1;
  Keying farnsworth;
  farnsworth.wpm = 25.0;
  farnsworth.farnsworthWpm = 10.0;
  for (const Keying& k : {hand, farnsworth}) {
    CwDecoder d;
    EXPECT_EQ(Trimmed(Decode(KeyedCw(QSO, k), k.pitchHz, d)), QSO);
  }
}

// A decoder started 4 Hz off and retuned to the tone halfway keeps its speed and carrier.
TEST(CwDecoder, RetuneKeepsDecoding) {
  Keying k;
  k.snrDb = 5.0;
  const std::vector<float> x = KeyedCw(QSO, k);
  CwDecoder d;
  d.Start(k.pitchHz + 4.0);
  for (std::size_t i = 0; i + 1024 <= x.size(); i += 1024) {
    if (i == x.size() / 2 / 1024 * 1024) d.Retune(k.pitchHz);
    d.Push(x.data() + i, 1024);
  }
  EXPECT_EQ(Trimmed(d.Text()), QSO);
}

// A tone drifting 1 Hz/s either way, retuned as a tracker shows its pitch (in steps of 0.3 Hz),
// decodes as a steady one does; also past a pause in which the decoder did not hear the channel.
// Its carrier's pitch follows it within 0.5 Hz. So does a steady tone's, though its pitch as a
// tracker shows it at +5 dB wanders a hertz either way: taken for a drift, that pulled the loop
// almost 1 Hz off.
TEST(CwDecoder, FollowsADriftingTone) {
  const std::string over = "CQ CQ DE DL1ABC DL1ABC K";
  const std::string text = over + std::string(20, ' ') + std::string(QSO);  // a pause of 4 s
  for (double drift : {1.0, -1.0, 0.0}) {
    SCOPED_TRACE(drift);
    Keying k;
    k.snrDb = 5.0;
    k.driftHzPerSecond = drift;
    const double wanderHz = drift == 0.0 ? -1.0 : 0.0;
    const std::vector<float> x = KeyedCw(text, k);
    const KeyedText keyed = KeyMarks(over, k, 0.5);
    const double skipFrom = keyed.end + 0.5, skipTo = keyed.end + 2.5;  // seconds
    CwDecoder d;
    double shown = k.pitchHz, worstHz = 0.0;
    d.Start(shown);
    for (std::size_t i = 0; i + 1024 <= x.size(); i += 1024) {
      const double s = static_cast<double>(i) / CW_SAMPLE_RATE;
      const double hz = k.pitchHz + drift * (s + 0.05) + wanderHz * std::sin(2.0 * std::numbers::pi * s / 7.0);
      if (std::abs(hz - shown) > 0.3) d.Retune(shown = hz);
      if (s > skipFrom && s < skipTo) d.Skip(1024);
      else d.Push(x.data() + i, 1024);
      if (d.CarrierHz() != 0.0) worstHz = std::max(worstHz, std::abs(d.CarrierHz() - k.pitchHz - drift * s));
    }
    EXPECT_EQ(Trimmed(d.Text()), over + " " + std::string(QSO));
    EXPECT_LE(worstHz, 0.5);
  }
}

// A strong station's next over, after a pause, begins in a fade, its first mark far short of the
// marks' usual peak: 6 dB down it is read whole, 12 dB down within its first words (it was lost).
TEST(CwDecoder, AnOverAfterAPauseInAFade) {
  const std::string over = "CQ CQ DE DL1ABC DL1ABC K", text = over + std::string(20, ' ') + std::string(QSO);
  Keying k, clean;
  k.snrDb = 20.0;
  const std::vector<float> tone = KeyedCw(text, clean);  // the same keying without noise
  const auto faded = static_cast<std::size_t>((KeyMarks(over, k, k.leadSeconds).end + 2.0) * CW_SAMPLE_RATE);
  for (const float gain : {0.5f, 0.25f}) {
    std::vector<float> x = KeyedCw(text, k);
    for (std::size_t i = faded; i < x.size(); ++i) x[i] -= (1.0f - gain) * tone[i];
    CwDecoder d;
    const std::string got = Trimmed(Decode(x, k.pitchHz, d));
    EXPECT_TRUE(got == over + " " + std::string(QSO) || (gain < 0.5f && got.starts_with(over) && got.ends_with(QSO.substr(QSO.find(" K "))))) << got;
  }
}

// A keyer that starts each mark at a phase of its own, at +5 dB, where a single mark does not
// stand out enough to take its own phase: read as well as one running carrier is.
TEST(CwDecoder, MarksOfTheirOwnPhase) {
  for (unsigned seed : {1u, 2u}) {
    Keying k;
    k.snrDb = 5.0;
    k.markPhases = true;
    k.seed = seed;
    CwDecoder d;
    EXPECT_LE(CharacterErrorRate(QSO, Decode(KeyedCw(QSO, k), k.pitchHz, d)), 0.01) << d.Text();
  }
}

// A station beside a keyed one much stronger, given as its neighbour, silent for its first
// seconds: neither the neighbour's carrier nor its key's edges read as text, before the station
// begins or in its gaps, and the station's own marks are read between those edges.
TEST(CwDecoder, NeighboursKeyingReadsAsNothing) {
  struct Case {
    double hzAway, dbStronger, snrDb, wpm = 25.0;
  };
  // The last: the neighbour's keyed carrier taken out, not only nulled (three characters wrong without).
  for (const Case c : {Case{40.0, 10.0, 10.0}, Case{60.0, 20.0, 5.0}, Case{40.0, 20.0, 5.0, 30.0}}) {
    SCOPED_TRACE(testing::Message() << c.hzAway << " Hz " << c.dbStronger << " dB");
    Keying station;
    station.snrDb = c.snrDb;
    station.wpm = c.wpm;
    std::vector<float> x(4 * CW_SAMPLE_RATE);  // the station's silence
    const std::vector<float> sent = KeyedCw(QSO, station);
    x.insert(x.end(), sent.begin(), sent.end());
    Keying neighbour;
    neighbour.pitchHz = station.pitchHz + c.hzAway;
    neighbour.amplitude = station.amplitude * std::pow(10.0, c.dbStronger / 20.0);
    std::string busy;
    while (busy.size() < 300) busy += "TEST DL2XYZ 5NN 599 ";
    const std::vector<float> beside = KeyedCw(busy, neighbour);
    ASSERT_GE(beside.size(), x.size());
    for (std::size_t i = 0; i < x.size(); ++i) x[i] += beside[i];
    CwDecoder d;
    d.Start(station.pitchHz);
    d.SetNeighbours(&neighbour.pitchHz, 1);
    for (std::size_t i = 0; i < x.size(); i += 1024) d.Push(x.data() + i, static_cast<int>(std::min<std::size_t>(1024, x.size() - i)));
    EXPECT_LE(CharacterErrorRate(QSO, d.Text()), 0.03) << d.Text();
  }
}

// A station that changes speed between overs, either way, is read again within a few words.
TEST(CwDecoder, FollowsSpeedChanges) {
  for (auto [from, to] : {std::pair(15.0, 30.0), std::pair(40.0, 12.0)}) {
    SCOPED_TRACE(from);
    Keying k;
    k.wpm = from;
    std::vector<float> x = KeyedCw("CQ CQ DE DL1ABC DL1ABC K", k);
    k.wpm = to;
    const std::vector<float> y = KeyedCw("QRL? QRL? THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG", k);
    x.insert(x.end(), y.begin(), y.end());
    CwDecoder d;
    EXPECT_TRUE(Trimmed(Decode(x, k.pitchHz, d)).ends_with(" FOX JUMPS OVER THE LAZY DOG")) << d.Text();
    EXPECT_NEAR(d.Wpm(), to, 1.0);
  }
}

// Weak signals, each case a rule:
// - a first speed far off (noise splits and joins the first marks): the text decoded at it is read
//   again once the speed is learned (CER 0.53 and 0.41 without);
// - after 2 s of noise, a first speed over twice too fast: checked against the whole baseband kept
//   at once (0.72 without);
// - 40 WPM, whose magnitudes stand little further out of the noise than noise's own do: let through
//   by how far its levels along the carrier lie apart (0.57 when the magnitudes decided it).
TEST(CwDecoder, WeakSignalsReadWhole) {
  std::string sent;
  while (sent.size() < 150) sent += "CQ CQ DE EA1QSK EA1QSK K RIG K3 ANT GP WX SUNNY 73 ";
  struct Case {
    double wpm, snrDb, leadSeconds;
    unsigned seed;
    double most;
  };
  for (const Case c : {Case{30.0, -5.0, 0.5, 10, 0.35}, Case{15.0, -6.5, 0.5, 16, 0.2}, Case{15.0, -6.5, 2.0, 6, 0.2},
                       Case{40.0, -5.0, 0.5, 7, 0.45}}) {
    SCOPED_TRACE(c.seed);
    Keying k;
    k.wpm = c.wpm;
    k.snrDb = c.snrDb;
    k.leadSeconds = c.leadSeconds;
    k.seed = c.seed;
    CwDecoder d;
    EXPECT_LE(CharacterErrorRate(sent, Decode(KeyedCw(sent, k), k.pitchHz, d)), c.most) << d.Text();
  }
}

// A strong station whose first characters are all dots, heard after seconds of noise alone: the
// noise's short marks beside its dots first pass for dots beside dashes, a speed soon found
// wrong; its first characters are then read again at the right one.
TEST(CwDecoder, FirstCharactersOfDotsAfterNoise) {
  Keying k;
  k.wpm = 15.0;
  k.snrDb = 25.0;
  k.leadSeconds = 1.5;
  constexpr std::string_view sent = "S57VZ DE VE7KL GM TNX FER CALL";
  CwDecoder d;
  EXPECT_EQ(Trimmed(Decode(KeyedCw(sent, k), k.pitchHz, d)), sent);
}

// Retuned every half second as a tracker shows the pitch. A weak signal's pitch wanders 3 Hz
// either side of the tone's: taken for a drift, it loses the carrier (56 % of characters wrong).
// A speed that shows only after half a minute of characters of dots alone reads from the first
// character, the baseband kept meeting the replay as one tone, not a step at every retune (98 %)
// nor a drift of 1 Hz/s turned into a chirp (35 %).
TEST(CwDecoder, RetunedAsATrackerShowsThePitch) {
  std::string late;
  while (late.size() < 70) late += "5 H S I E ";
  late += "TEST DE VE7KL";
  using PitchAt = double (*)(double);
  const PitchAt wander = [](double s) { return 700.0 + 3.0 * (std::abs(std::fmod(s / 8.0, 1.0) * 4.0 - 2.0) - 1.0); };
  const PitchAt drift = [](double s) { return 700.0 + s; };
  struct Case {
    std::string text;
    double wpm, snrDb, driftHzPerSecond;
    PitchAt pitchAt;
    double limit;
  };
  for (const Case& c : {Case{std::string(QSO) + " " + std::string(QSO), 25.0, -4.0, 0.0, wander, 0.25},
                        Case{late, 20.0, -3.0, 0.0, wander, 0.15}, Case{late, 20.0, 0.0, 1.0, drift, 0.15}}) {
    Keying k;
    k.wpm = c.wpm;
    k.snrDb = c.snrDb;
    k.driftHzPerSecond = c.driftHzPerSecond;
    const std::vector<float> x = KeyedCw(c.text, k);
    CwDecoder d;
    d.Start(c.pitchAt(0.0));
    for (std::size_t i = 0; i < x.size(); i += 1024) {
      if (i % (5 * 1024) == 0) d.Retune(c.pitchAt(static_cast<double>(i) / CW_SAMPLE_RATE));
      d.Push(x.data() + i, static_cast<int>(std::min<std::size_t>(1024, x.size() - i)));
    }
    EXPECT_LE(CharacterErrorRate(c.text, d.Text()), c.limit) << c.snrDb << " dB: " << d.Text();
  }
}

TEST(CwDecoder, ProsignsAndUnknownPatterns) {
  CwDecoder d;
  EXPECT_EQ(Trimmed(Decode(KeyedCw("TEST <AR> <SK> <BT> <KN> [........] [.-..-] E", Keying{}), 700.0, d)),
            "TEST <AR> <SK> <BT> <KN> * * E");
}

// Two minutes of noise alone, where a decoder that follows noise finds dots and dashes.
TEST(CwDecoder, NoiseAloneWritesNothing) {
  for (unsigned seed : {3u, 4u}) {
    Keying k;
    k.snrDb = -100.0;
    k.seed = seed;
    CwDecoder d;
    EXPECT_EQ(Decode(KeyedCw(std::string(600, 'E'), k), k.pitchHz, d), "");
    EXPECT_EQ(d.Wpm(), 0.0);
  }
}

// Noise in a pause between overs, where the gap level has fallen, crosses the threshold now and
// then; it writes nothing, and the next over is read from its first mark.
TEST(CwDecoder, PauseBetweenOversWritesNothing) {
  const std::string over = "CQ CQ DE DL1ABC DL1ABC K";
  const std::string sent = over + std::string(24, ' ') + over;
  for (unsigned seed : {1u, 2u, 3u}) {
    Keying k;
    k.wpm = 30.0;
    k.snrDb = 3.0;
    k.seed = seed;
    CwDecoder d;
    EXPECT_EQ(Trimmed(Decode(KeyedCw(sent, k), k.pitchHz, d)), over + " " + over) << seed;
  }
}

// The speed is the dots' and their gaps', also from a hand whose dashes are 2.5 or 4 dots long.
TEST(CwDecoder, SpeedKnownWithinOneWpmAfterTenElements) {
  for (auto [wpm, dashDots] : {std::pair(12.0, 3.0), std::pair(33.0, 3.0), std::pair(55.0, 3.0), std::pair(20.0, 2.5), std::pair(20.0, 4.0)}) {
    SCOPED_TRACE(wpm);
    SCOPED_TRACE(dashDots);
    Keying k;
    k.wpm = wpm;
    k.dashDots = dashDots;
    k.snrDb = 10.0;
    const std::vector<float> x = KeyedCw("PARIS PARIS PARIS", k);
    CwDecoder d;
    d.Start(k.pitchHz + 1.5);  // as far off as a tracker's first reading may be
    for (std::size_t i = 0; i + 1024 <= x.size() && d.Elements() < 10; i += 1024) d.Push(x.data() + i, 1024);
    EXPECT_GE(d.Elements(), 10);
    EXPECT_NEAR(d.Wpm(), wpm, 1.0);
  }
}

// `count` samples of magnitude `size` through the blanker, after 40 quiet ones that pass: 'x'
// for each that came out as 0, '.' for each that passed.
std::string Blanked(EdgeBlanker& b, int count, float size, double bound) {
  for (int i = 0; i < 40; ++i) EXPECT_NE(b.Next({0.1, 0.0}, bound), std::complex<double>());
  std::string out;
  for (int i = 0; i < count; ++i) out += b.Next({size, 0.0}, bound) == std::complex<double>() ? 'x' : '.';
  return out;
}

// An edge's burst (up to 3 samples) goes; a mark of the signal loses no more than that at its
// start and, its level known, nothing; a burst above that level still goes. Without neighbours
// nothing goes, and with them a run just beyond what their edges can give a sample (10) passes.
TEST(EdgeBlanker, BurstsGoAndTheSignalsMarksPass) {
  EdgeBlanker b, edges;
  EXPECT_EQ(Blanked(b, 3, 1.0f, 10.0), "xxx");
  EXPECT_EQ(Blanked(b, 8, 1.0f, 10.0), "xxx.....");
  EXPECT_EQ(Blanked(b, 8, 1.0f, 10.0), "........");
  EXPECT_EQ(Blanked(b, 2, 2.0f, 10.0), "xx");
  EXPECT_EQ(Blanked(edges, 2, 1.0f, 0.0), "..");
  EXPECT_EQ(Blanked(edges, 2, 9.0f, 10.0), "xx");
  EXPECT_EQ(Blanked(edges, 2, 11.0f, 10.0), "..");
}

TEST(Callsign, AfterDeElseRepeated) {
  EXPECT_EQ(FindCallsign("CQ CQ DE DL1ABC DL1ABC K"), "DL1ABC");
  EXPECT_EQ(FindCallsign("K1AB DE VK2/DL1ABC 5NN TU"), "VK2/DL1ABC");
  EXPECT_EQ(FindCallsign("DE DL1ABC/P DL1ABC/P = R TU 73 DE 9A2XY K"), "9A2XY");
  EXPECT_EQ(FindCallsign("CQ TEST K1AB TEST K1AB DL1ABC"), "K1AB");
  EXPECT_EQ(FindCallsign("CQ CQ DL1ABC"), "");       // heard once, not after DE
  EXPECT_EQ(FindCallsign("UR 5NN 5NN 599 599 73 73 QRP QRP"), "");  // no report or Q-code is a call
  EXPECT_EQ(FindCallsign("DE 1AB 1AB DE A1 A1"), "");
}

}  // namespace
}  // namespace keblor
