// Test support for the notice logic: a notice platform that records what it was asked and
// can fail on demand, and notices built around a "sender" object.
#ifndef VELTO_TESTS_CLIENT_PEOPLE_NOTICE_TEST_SUPPORT_H_
#define VELTO_TESTS_CLIENT_PEOPLE_NOTICE_TEST_SUPPORT_H_

#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "client/people/notice_platform.h"
#include "client/people/notification_content.h"

namespace velto::testing {

// Records donations and updates; updates as the Linux platform does unless told to fail.
class RecordingPlatform final : public NoticePlatform {
 public:
  void donate(const Interaction& interaction) override {
    const std::lock_guard lock(mutex_);
    donations_.push_back(interaction);
    if (donateFailure_) std::rethrow_exception(donateFailure_);
  }

  NotificationContent updating(const NotificationContent& content,
                               const SendMessageIntent& intent) override {
    {
      const std::lock_guard lock(mutex_);
      if (updateFailure_) std::rethrow_exception(updateFailure_);
    }
    return NoticePlatform::linuxDesktop()->updating(content, intent);
  }

  void failDonationWith(std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    donateFailure_ = std::move(failure);
  }
  void failUpdateWith(std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    updateFailure_ = std::move(failure);
  }
  [[nodiscard]] std::vector<Interaction> donations() const {
    const std::lock_guard lock(mutex_);
    return donations_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Interaction> donations_;
  std::exception_ptr donateFailure_;
  std::exception_ptr updateFailure_;
};

// A notice titled "Ana" with `body` and the user info {"sender": <senderJSON>} (no sender
// member when `senderJSON` is empty).
inline NotificationContent noticeFrom(const std::string& senderJSON,
                                      const std::string& body = "Hello") {
  NotificationContent content;
  content.title = "Ana";
  content.body = body;
  content.userInfo = senderJSON.empty() ? JSONValue(JSONValue::Object{})
                                        : JSONValue::parse(R"({"sender":)" + senderJSON + "}");
  return content;
}

// The bytes of a JPEG as far as the notice fetch looks: FF D8 FF and `size` bytes in all.
inline std::string jpegLike(std::size_t size = 64) {
  std::string data(size, 'j');
  data[0] = '\xFF';
  data[1] = '\xD8';
  data[2] = '\xFF';
  return data;
}

}  // namespace velto::testing

#endif  // VELTO_TESTS_CLIENT_PEOPLE_NOTICE_TEST_SUPPORT_H_
