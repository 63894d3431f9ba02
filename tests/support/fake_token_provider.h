// A token provider for tests of anything that calls the Core server with a bearer token:
// hands out scripted tokens, counts and records what it was asked, and can fail on demand.
//
//   auto tokens = std::make_shared<FakeTokenProvider>("t1", std::vector<std::string>{"t2"});
//   ... a call answered 401 then 200 ...
//   EXPECT_EQ(tokens->renewals(), 1);
//   EXPECT_THAT(tokens->refused(), ElementsAre("t1"));
//
// Header-only; safe to call from many threads at once.
#ifndef VELTO_TESTS_SUPPORT_FAKE_TOKEN_PROVIDER_H_
#define VELTO_TESTS_SUPPORT_FAKE_TOKEN_PROVIDER_H_

#include <algorithm>
#include <exception>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "client/core/access_token_provider.h"

namespace velto {

class FakeTokenProvider final : public AccessTokenProvider {
 public:
  // accessToken() answers `token`; the n-th renewal answers renewed[n-1] (the last one
  // again when they run out, `token` when there are none).
  explicit FakeTokenProvider(std::string token = "token-1",
                             std::vector<std::string> renewed = {"token-2"})
      : token_(std::move(token)), renewed_(std::move(renewed)) {}

  std::string accessToken() override {
    const std::lock_guard lock(mutex_);
    ++fetches_;
    if (fetchFailure_) std::rethrow_exception(fetchFailure_);
    return token_;
  }

  std::string renewAccessToken(const std::string& refused) override {
    const std::lock_guard lock(mutex_);
    refused_.push_back(refused);
    if (renewFailure_) std::rethrow_exception(renewFailure_);
    if (renewed_.empty()) return token_;
    const std::size_t index = std::min(refused_.size(), renewed_.size()) - 1;
    return renewed_[index];
  }

  // From now on accessToken() / renewAccessToken() throw `failure` (null: stop failing).
  void failFetchWith(std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    fetchFailure_ = std::move(failure);
  }
  void failRenewalWith(std::exception_ptr failure) {
    const std::lock_guard lock(mutex_);
    renewFailure_ = std::move(failure);
  }

  // How often accessToken() was asked.
  [[nodiscard]] int fetches() const {
    const std::lock_guard lock(mutex_);
    return fetches_;
  }
  // How often renewAccessToken() was asked.
  [[nodiscard]] int renewals() const {
    const std::lock_guard lock(mutex_);
    return static_cast<int>(refused_.size());
  }
  // The refused tokens renewAccessToken() was given, in order.
  [[nodiscard]] std::vector<std::string> refused() const {
    const std::lock_guard lock(mutex_);
    return refused_;
  }

 private:
  mutable std::mutex mutex_;
  std::string token_;
  std::vector<std::string> renewed_;
  int fetches_ = 0;
  std::vector<std::string> refused_;
  std::exception_ptr fetchFailure_;
  std::exception_ptr renewFailure_;
};

}  // namespace velto

#endif  // VELTO_TESTS_SUPPORT_FAKE_TOKEN_PROVIDER_H_
