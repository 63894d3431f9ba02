/*
 * Checks that a Gmail web link is built from an account and thread pair joined by a colon, plus an
 * optional separate thread id. An unusable account still gives a link, through the account slot 0,
 * but no usable thread means no link.
 */
#include "client/agents/gmail_link.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace velto {
namespace {

TEST(GmailLink, BuildsTheThreadLinkFromAccountAndThread) {
  const std::string thread101(101, 't');
  // 245 letters and the 10 characters of "@gmail.com" make 255, too long for an account.
  const std::string account255 = std::string(245, 'a') + "@gmail.com";
  const struct {
    const char* name;
    std::optional<std::string> gmail;
    std::optional<std::string> thread;
    std::optional<std::string> link;
  } cases[] = {
      {"account and thread", "ada@gmail.com:f1", "18c2a_b-9",
       "https://mail.google.com/mail/u/ada%40gmail.com/#all/18c2a_b-9"},
      {"plus is encoded", " ada+work@gmail.com:f1 ", std::nullopt,
       "https://mail.google.com/mail/u/ada%2Bwork%40gmail.com/#all/f1"},
      {"thread with a dot falls back", "ada@gmail.com:f1", "18c.2",
       "https://mail.google.com/mail/u/ada%40gmail.com/#all/f1"},
      {"no colon: all of it is the thread", "18c2", std::nullopt,
       "https://mail.google.com/mail/u/0/#all/18c2"},
      {"last colon splits", "a:b@gmail.com:f1", std::nullopt,
       "https://mail.google.com/mail/u/0/#all/f1"},
      {"no at", "ada.gmail.com:f1", std::nullopt, "https://mail.google.com/mail/u/0/#all/f1"},
      {"two ats", "a@b@gmail.com:f1", std::nullopt, "https://mail.google.com/mail/u/0/#all/f1"},
      {"empty side", "@gmail.com:f1", std::nullopt, "https://mail.google.com/mail/u/0/#all/f1"},
      {"space inside", "a b@gmail.com:f1", std::nullopt,
       "https://mail.google.com/mail/u/0/#all/f1"},
      {"255 characters", account255 + ":f1", std::nullopt,
       "https://mail.google.com/mail/u/0/#all/f1"},
      {"101-character thread", std::nullopt, thread101, std::nullopt},
      {"no thread anywhere", "ada@gmail.com:", std::nullopt, std::nullopt},
      {"non-ASCII thread", std::nullopt, "f\u00E9", std::nullopt},
      {"nothing", std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The views borrow from the case's strings, which outlive the call.
    const std::optional<std::string_view> gmail =
        c.gmail ? std::optional<std::string_view>(*c.gmail) : std::nullopt;
    const std::optional<std::string_view> thread =
        c.thread ? std::optional<std::string_view>(*c.thread) : std::nullopt;
    EXPECT_EQ(GmailLink::url(gmail, thread), c.link);
  }
  // 100 characters is still a valid thread. The account is used although nothing follows its
  // colon.
  EXPECT_EQ(GmailLink::url("x@y.z:", std::string(100, 't')),
            "https://mail.google.com/mail/u/x%40y.z/#all/" + std::string(100, 't'));
}

}  // namespace
}  // namespace velto
