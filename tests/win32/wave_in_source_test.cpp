// The wave input source against a stand-in for the service: the buffers' rotation, and the
// notifications that must be dropped (after a Close, after a new Open, for a buffer not done).

#include <windows.h>
#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

#include "wavein/wave_in_source.h"

namespace keblor {
namespace {

// What the stand-in service was asked, in order, and the headers it holds.
struct FakeService {
  std::vector<std::string> calls;
  std::vector<void*> queued;  // headers added and not yet handed back
  std::vector<void*> prepared = std::vector<void*>(WAVE_IN_BUFFERS);
  int prepareCount = 0;
  unsigned failPrepare = 0;
  unsigned openedDevice = 0;
};
FakeService* fake = nullptr;
void* const HANDLE_VALUE = reinterpret_cast<void*>(0x1234);  // the service gives it out again

// Two cards of the same name around a USB codec, and a device that cannot say its name.
unsigned FakeNumDevs() { return 4; }
unsigned FakeName(unsigned device, std::string& name) {
  if (device == 2) return MMSYSERR_NODRIVER;
  name = device == 1 ? "USB Audio CODEC" : "Line In";
  return 0;
}
unsigned FakeOpen(void** handle, unsigned device, const void*, void*, bool query) {
  fake->calls.push_back(query ? "query" : "open");
  fake->openedDevice = device;
  if (handle != nullptr) *handle = query ? nullptr : HANDLE_VALUE;
  return 0;
}
unsigned FakePrepare(void*, void* header) {
  fake->calls.push_back("prepare");
  if (fake->failPrepare != 0 && fake->prepareCount == 1) return fake->failPrepare;
  fake->prepared[static_cast<std::size_t>(fake->prepareCount++ % WAVE_IN_BUFFERS)] = header;
  static_cast<WAVEHDR*>(header)->dwFlags |= WHDR_PREPARED;
  return 0;
}
unsigned FakeUnprepare(void*, void*) {
  fake->calls.push_back("unprepare");
  return 0;
}
unsigned FakeAddBuffer(void*, void* header) {
  fake->calls.push_back("add");
  auto* wave = static_cast<WAVEHDR*>(header);
  wave->dwFlags = (wave->dwFlags & ~WHDR_DONE) | WHDR_INQUEUE;
  fake->queued.push_back(header);
  return 0;
}
unsigned FakeStart(void*) {
  fake->calls.push_back("start");
  return 0;
}
unsigned FakeStop(void*) {
  fake->calls.push_back("stop");
  return 0;
}
unsigned FakeReset(void*) {
  fake->calls.push_back("reset");
  for (void* header : fake->queued) {
    auto* wave = static_cast<WAVEHDR*>(header);
    wave->dwFlags = (wave->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
  }
  fake->queued.clear();
  return 0;
}
unsigned FakeClose(void*) {
  fake->calls.push_back("close");
  return 0;
}

const WaveInCalls FAKE_CALLS{FakeNumDevs, FakeName,  FakeOpen,  FakePrepare, FakeUnprepare,
                             FakeAddBuffer, FakeStart, FakeStop, FakeReset,   FakeClose};

// What Close asks of the service with every buffer prepared.
std::vector<std::string> Closing() {
  std::vector<std::string> calls{"stop", "reset"};
  calls.insert(calls.end(), WAVE_IN_BUFFERS, "unprepare");
  calls.push_back("close");
  return calls;
}

class WaveInSourceTest : public ::testing::Test {
 protected:
  WaveInSourceTest() { fake = &service; }
  // The source still open closes through the stand-in before it goes.
  ~WaveInSourceTest() override {
    source.Close();
    fake = nullptr;
  }

  // The device fills the oldest queued buffer with `value` and marks it done.
  void* Fill(std::uint8_t value) {
    void* header = service.queued.front();
    service.queued.erase(service.queued.begin());
    auto* wave = static_cast<WAVEHDR*>(header);
    std::fill(wave->lpData, wave->lpData + wave->dwBufferLength, static_cast<char>(value));
    wave->dwBytesRecorded = wave->dwBufferLength;
    wave->dwFlags = (wave->dwFlags & ~WHDR_INQUEUE) | WHDR_DONE;
    return header;
  }

  FakeService service;
  WaveInSource source{FAKE_CALLS};
  std::vector<std::uint8_t> seen;  // the first byte of each block handed over
};

// A thread held up, as one drawing or in a modal loop may be, for 1.5 s: the device fills the
// buffers queued meanwhile, and once the notifications arrive every block is handed over in turn.
TEST_F(WaveInSourceTest, BuffersRotateAndOutlastAThreadHeldUp) {
  ASSERT_TRUE(source.Open(AudioFormat{1, 16}).Ok());
  ASSERT_EQ(service.queued.size(), static_cast<std::size_t>(WAVE_IN_BUFFERS));
  ASSERT_EQ(source.Start([&](const std::uint8_t* frames, const AudioFormat& format) {
    EXPECT_EQ(format, (AudioFormat{1, 16}));
    EXPECT_TRUE(std::none_of(service.queued.begin(), service.queued.end(),
                             [&](void* queued) { return static_cast<WAVEHDR*>(queued)->lpData == reinterpret_cast<const char*>(frames); }))
        << "a buffer is queued again only once its block was handled";
    seen.push_back(frames[0]);
  }), 0);
  std::vector<void*> filled;
  for (std::uint8_t value = 1; value <= 15; ++value) {
    ASSERT_FALSE(service.queued.empty()) << "the device had no buffer for block " << int{value};
    filled.push_back(Fill(value));
    EXPECT_EQ(static_cast<WAVEHDR*>(filled.back())->dwBufferLength, 2048u);
  }
  for (void* header : filled) {  // each back to the device behind those still queued: they take turns
    source.OnData(HANDLE_VALUE, header);
    EXPECT_EQ(service.queued.back(), header);
  }
  std::vector<std::uint8_t> sent(15);
  std::iota(sent.begin(), sent.end(), std::uint8_t{1});
  EXPECT_EQ(seen, sent);
}

TEST_F(WaveInSourceTest, NotificationsFromBeforeACloseOrANewOpenAreDropped) {
  ASSERT_TRUE(source.Open(AudioFormat{2, 8}).Ok());
  source.Start([&](const std::uint8_t* frames, const AudioFormat&) { seen.push_back(frames[0]); });
  Fill(7);  // the device filled one buffer
  service.calls.clear();
  source.Close();
  EXPECT_EQ(service.calls, Closing());
  source.Close();  // a second Close does nothing
  EXPECT_EQ(service.calls, Closing());
  // Every buffer's notification (the filled one's and those the reset returned) arrives late.
  for (void* header : service.prepared) source.OnData(HANDLE_VALUE, header);
  EXPECT_TRUE(seen.empty());

  // Opened again, the service hands out the same handle and the same headers are queued anew:
  // the old notifications still refer to them, but the buffers are not done.
  service.calls.clear();
  ASSERT_TRUE(source.Open(AudioFormat{2, 8}).Ok());
  source.Start([&](const std::uint8_t* frames, const AudioFormat&) { seen.push_back(frames[0]); });
  for (void* header : service.prepared) source.OnData(HANDLE_VALUE, header);
  EXPECT_TRUE(seen.empty());
  EXPECT_EQ(service.queued.size(), static_cast<std::size_t>(WAVE_IN_BUFFERS)) << "a dropped notification queues nothing";
  // A header that is not the source's is never touched.
  WAVEHDR stranger{};
  stranger.dwFlags = WHDR_DONE;
  source.OnData(HANDLE_VALUE, &stranger);
  source.OnData(reinterpret_cast<void*>(0x9999), Fill(9));
  EXPECT_TRUE(seen.empty());
}

TEST_F(WaveInSourceTest, ABlockHandlerThatClosesKeepsItsBufferFromTheDevice) {
  ASSERT_TRUE(source.Open(AudioFormat{1, 8}).Ok());
  source.Start([&](const std::uint8_t*, const AudioFormat&) { source.Close(); });
  void* header = Fill(1);
  service.calls.clear();
  source.OnData(HANDLE_VALUE, header);
  EXPECT_EQ(service.calls, Closing());
}

TEST_F(WaveInSourceTest, AFailedPrepareNamesTheBufferStepWithTheServiceCode) {
  service.failPrepare = WAVERR_STILLPLAYING;
  const OpenResult result = source.Open(AudioFormat{2, 16});
  EXPECT_EQ(result.failedStep, OpenStep::Buffers);
  EXPECT_EQ(result.code, static_cast<int>(WAVERR_STILLPLAYING));
  service.calls.clear();
  source.Close();  // releases the device and the one prepared buffer
  EXPECT_EQ(service.calls, (std::vector<std::string>{"stop", "reset", "unprepare", "close"}));
}

// Inputs are named by the devices' names, a repeated name made unique; an id no device has now
// opens the default input.
TEST_F(WaveInSourceTest, InputsAreChosenByNameAndAnUnknownIdIsTheDefault) {
  EXPECT_EQ(source.Inputs(), (std::vector<InputInfo>{
                                 {"Line In", "Line In"}, {"USB Audio CODEC", "USB Audio CODEC"}, {"Line In #2", "Line In"}}));
  const AudioFormat mono{1, 16};
  for (const auto& [id, device] : std::vector<std::pair<std::string, unsigned>>{
           {"USB Audio CODEC", 1}, {"Line In #2", 3}, {"Line In", 0}, {"Gone", WAVE_MAPPER}, {"", WAVE_MAPPER}}) {
    source.SelectInput(id);
    EXPECT_EQ(source.Query(mono), 0);
    EXPECT_EQ(fake->openedDevice, device) << id;
  }
  service.calls.clear();
  EXPECT_EQ(source.Query(AudioFormat{3, 16}), FORMAT_NOT_SUPPORTED);
  EXPECT_TRUE(service.calls.empty()) << "a format outside 1-2 channels of 8 or 16 bits is refused before asking";
}

}  // namespace
}  // namespace keblor
