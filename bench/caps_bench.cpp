// The cap readers at their bounds and past them: the velto_list answer at its most caps, a
// gallery page at its most cards, and a try-form input built from a form of the most fields.
#include <benchmark/benchmark.h>

#include <map>
#include <string>

#include "client/caps/cap_summary.h"
#include "client/caps/cap_try_form.h"
#include "client/caps/template_gallery.h"
#include "client/core/json_value.h"

namespace {

using velto::CapList;
using velto::CapTryForm;
using velto::JSONValue;
using velto::TemplateCard;
using velto::TemplateGallery;

// A velto_list answer of `count` caps, each given to two people.
JSONValue capListAnswer(std::size_t count) {
  std::string json = R"({"caps":[)";
  for (std::size_t i = 0; i < count; ++i) {
    if (i > 0) json += ",";
    json += R"({"capId":"c)" + std::to_string(i) +
            R"(","state":"active","title":"A cap","uses":3,"expiresAt":"2026-03-01 17:30 UTC",)"
            R"("givenTo":[{"who":"Ann","space":"Home"},{"who":"Bo","space":"Work"}]})";
  }
  return JSONValue::parse(json + "]}");
}

void BM_CapListDecode(benchmark::State& state) {
  const JSONValue answer = capListAnswer(static_cast<std::size_t>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(answer.decodeTools<CapList>());
}
BENCHMARK(BM_CapListDecode)->Arg(100)->Arg(CapList::maxCaps)->Arg(CapList::maxCaps * 4);

void BM_TemplateGalleryRead(benchmark::State& state) {
  std::string json = R"({"q":"tea","total":5000,"ready":[)";
  for (std::int64_t i = 0; i < state.range(0); ++i) {
    if (i > 0) json += ",";
    json += R"({"id":"t)" + std::to_string(i % 700) +
            R"(","title":"Tea","ready":true,"keys":["gmail","drive"],"previewUrl":"https://v.app/t"})";
  }
  const JSONValue answer = JSONValue::parse(json + "]}");
  for (auto _ : state) benchmark::DoNotOptimize(TemplateGallery::read(answer));
}
BENCHMARK(BM_TemplateGalleryRead)->Arg(50)->Arg(TemplateCard::maxCardsRead)->Arg(4000);

void BM_TryFormInput(benchmark::State& state) {
  CapTryForm form;
  form.operation = "o";
  std::map<std::string, CapTryForm::Answer> answers;
  for (std::int64_t i = 0; i < CapTryForm::maxFields; ++i) {
    CapTryForm::Field field;
    field.name = "f" + std::to_string(i);
    field.label = field.name;
    field.kind = i % 2 == 0 ? CapTryForm::Field::Kind::list : CapTryForm::Field::Kind::number;
    answers.emplace(field.name, CapTryForm::Answer::text(i % 2 == 0 ? "a, b\r\nc,,d" : " 1e3 "));
    form.fields.push_back(std::move(field));
  }
  for (auto _ : state) benchmark::DoNotOptimize(form.input(answers, "UTC"));
}
BENCHMARK(BM_TryFormInput);

}  // namespace
