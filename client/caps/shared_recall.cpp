/*
 * Makes the two values and joins one recall to the next. The constructors store first and check
 * afterwards, on the stored members. Joining goes through the constructor too, so the pairing is
 * checked again on the joined lists.
 */
#include "client/caps/shared_recall.h"

#include <utility>

#include "contract/check.h"

namespace velto {

namespace {

std::vector<std::string> joined(const std::vector<std::string>& first,
                                const std::vector<std::string>& then) {
  std::vector<std::string> out;
  out.reserve(first.size() + then.size());
  out.insert(out.end(), first.begin(), first.end());
  out.insert(out.end(), then.begin(), then.end());
  return out;
}

}  // namespace

SharedRecall::SharedRecall(std::vector<std::string> handles, std::vector<std::string> passages,
                           std::vector<std::string> sources, std::vector<std::string> skipped,
                           std::optional<std::string> next)
    : handles(std::move(handles)),
      passages(std::move(passages)),
      sources(std::move(sources)),
      skipped(std::move(skipped)),
      next(std::move(next)) {
  // `this->` matters: the bare names are the parameters, already moved from, and would no longer
  // tell the sizes given.
  VELTO_PRE(this->handles.size() == this->passages.size(), "a handle for each passage");
}

SharedRecall SharedRecall::appending(const SharedRecall& more) const {
  // Two passages followed by three give five, each still beside its handle. The cursor comes from
  // `more` alone, so a last answer without one ends the paging.
  SharedRecall out(joined(handles, more.handles), joined(passages, more.passages),
                   joined(sources, more.sources), joined(skipped, more.skipped), more.next);
  VELTO_POST(out.handles.size() == handles.size() + more.handles.size(),
             "the passages shown, then the next ones");
  return out;
}

SharedPage::SharedPage(bool found, std::string text, std::optional<std::string> next)
    : found(found), text(std::move(text)), next(std::move(next)) {
  VELTO_PRE(!this->next || this->found, "only a page found goes on");
}

}  // namespace velto
