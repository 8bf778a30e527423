// What every device promises the primitives about keys and pauses, checked on the test device
// and on the terminal device through a pseudo-terminal.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/device.h"
#include "platform/key.h"
#include "platform/terminal/terminal_device.h"
#include "support/pty_pair.h"
#include "support/test_device.h"

namespace ombrelix::testing {

using platform::Key;

const Key kLetterA = Key::character_key('a');
const Key kLetterB = Key::character_key('b');
const Key kUp = Key::extended_key(platform::kScanUp);
const Key kF2 = Key::extended_key(60);
const Key kEscape = Key::character_key(platform::kEscape);

// The test device: keys are scripted, the clock is virtual.
class OnTestDevice {
 public:
  // How much sooner than asked a pause may end on this device's clock.
  static constexpr double kClockSlack = 0;

  platform::Device& start() { return device_; }
  void type(const Key& key) { device_.queue_key(key); }
  void type_during_next_pause(const Key& key) {
    // Pauses are numbered from 1, so the next one is one more than those already made: with none
    // so far, the key is set for pause 1.
    device_.press_during_pause(static_cast<int>(device_.pauses().size()) + 1, key);
  }
  // Nothing to wait for, since the key is scripted on the same thread. It exists so that the typed
  // tests can treat both drivers alike.
  void after_pause() {}
  double elapsed_seconds() const { return device_.elapsed_seconds(); }
  // Takes keys until `count` have come.
  std::vector<Key> take_keys(std::size_t count) {
    std::vector<Key> keys;
    // There is no limit here: a key that is never queued keeps the loop idling unless the device
    // itself stops it.
    while (keys.size() < count) {
      if (const auto key = device_.take_key())
        keys.push_back(*key);
      else
        device_.idle();
    }
    return keys;
  }

 private:
  platform::TestDevice device_;
};

// The terminal device: keys are typed on the other side of a pseudo-terminal, the clock is
// the real one.
class OnTerminalDevice {
 public:
  // The real clock gets some leeway: a pause of 1 second passes from 0.95 seconds on.
  static constexpr double kClockSlack = 0.05;

  // The clock starts after the device is built, so its set-up does not count as pause time. Keys
  // typed earlier wait in the pseudo-terminal until the device reads them.
  platform::Device& start() {
    device_ = std::make_unique<platform::terminal::TerminalDevice>(
        pty_.terminal_fd(), pty_.terminal_fd(), platform::terminal::GlyphSet::kUtf8);
    begin_ = std::chrono::steady_clock::now();
    return *device_;
  }
  void type(const Key& key) { pty_.type(bytes_of(key)); }
  void type_during_next_pause(const Key& key) {
    // The thread types 100 ms later, by which time the test should be inside its pause. It takes
    // the key by value because the caller's reference may be gone by then.
    typist_ = std::thread([this, key] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      type(key);
    });
  }
  void after_pause() {
    // Joining a thread that never started or was already joined would throw, so the check lets the
    // destructor call this again after a test has.
    if (typist_.joinable())
      typist_.join();
  }
  double elapsed_seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - begin_).count();
  }
  std::vector<Key> take_keys(std::size_t count) {
    std::vector<Key> keys;
    platform::terminal::eventually([&] { return keys.size() >= count; },
                                   [&] {
                                     if (const auto key = device_->take_key())
                                       keys.push_back(*key);
                                     else
                                       device_->idle();
                                   });
    return keys;
  }
  // Destroying a thread that is still joinable ends the program, and this one uses pty_, so it
  // must finish before any member goes.
  ~OnTerminalDevice() { after_pause(); }

 private:
  // What a terminal sends for each key of the contract.
  static std::string bytes_of(const Key& key) {
    if (key == kUp)
      return "\x1b[A";
    if (key == kF2)
      return "\x1bOQ";
    return std::string(1, static_cast<char>(key.character));
  }

  // Declared before device_, so it is destroyed after it, and the descriptors the device was given
  // stay open for as long as the device exists.
  platform::terminal::PtyPair pty_;
  std::unique_ptr<platform::terminal::TerminalDevice> device_;
  std::chrono::steady_clock::time_point begin_;
  std::thread typist_;
};

template <typename Driver>
class DeviceContractTest : public ::testing::Test {
 protected:
  Driver driver_;
};

using Devices = ::testing::Types<OnTestDevice, OnTerminalDevice>;
TYPED_TEST_SUITE(DeviceContractTest, Devices);

TYPED_TEST(DeviceContractTest, KeysTypedBeforeTheStartAreTakenInOrder) {
  // The base class depends on the template parameter, so its member is found only through this->.
  for (const Key& key : {kLetterA, kLetterB, kUp})
    this->driver_.type(key);
  platform::Device& device = this->driver_.start();
  EXPECT_EQ(this->driver_.take_keys(3), (std::vector<Key>{kLetterA, kLetterB, kUp}));
  // The up arrow is three bytes on a terminal; nothing of them may be left over as further keys.
  EXPECT_EQ(device.take_key(), std::nullopt);
}

TYPED_TEST(DeviceContractTest, AKeyWaitingBeforeAPauseDoesNotShortenIt) {
  this->driver_.type(kLetterA);
  platform::Device& device = this->driver_.start();
  device.pause(1);
  // Time is counted from start(). If the waiting key ended the pause, hardly any time would have
  // passed.
  EXPECT_GE(this->driver_.elapsed_seconds(), 1.0 - TypeParam::kClockSlack);
  EXPECT_EQ(device.take_key(), kLetterA);
}

TYPED_TEST(DeviceContractTest, AKeyPressedDuringAPauseEndsItAndStaysQueued) {
  platform::Device& device = this->driver_.start();
  this->driver_.type_during_next_pause(kF2);
  // The key comes early in a pause of 10 seconds, so ending below 5 shows that the key ended it,
  // with ample room for a slow machine.
  device.pause(10);
  this->driver_.after_pause();
  EXPECT_LT(this->driver_.elapsed_seconds(), 5.0);
  EXPECT_EQ(device.take_key(), kF2);
  EXPECT_EQ(device.take_key(), std::nullopt);
}

TYPED_TEST(DeviceContractTest, ALoneEscapeEndsAWaitForAKey) {
  platform::Device& device = this->driver_.start();
  // On a terminal the byte for Escape also begins the sequences of the arrow and function keys, so
  // the device has to settle for a lone Escape when nothing follows.
  this->driver_.type(kEscape);
  device.wait_for_key();
  EXPECT_EQ(device.take_key(), kEscape);
}

}  // namespace ombrelix::testing
