/*
 * Shows the child's packet counts and can hand over to the market. The labels are filled once, in
 * onStart, from the settings and the session's language; without a language the title is left as
 * it is.
 */
#include "market/price_dialog.h"

#include "content/events.h"
#include "content/game_session.h"
#include "content/rewards.h"
#include "engine/media/label.h"
#include "engine/scene/runtime.h"

namespace market {

void PriceDialog::describe(engine::Members& m) {
  m.required("title", title);
  m.required("packetCounts", packetCounts);
  m.operation("close", this, &PriceDialog::close);
  m.operation("openMarket", this, &PriceDialog::openMarket);
}

void PriceDialog::onStart() {
  const engine::Settings& settings = engine::runtime().settings();
  // Label k stands for packet type k + 1; three packets held read "x 3".
  for (std::size_t k = 0; k < packetCounts.size(); ++k)
    engine::setLabelText(packetCounts[k].get(),
                         "x " + std::to_string(content::packetCount(settings, static_cast<int>(k) + 1)));
  if (const content::Language* language = content::session().language())
    engine::setLabelText(title.get(), language->priceDialogTitle);
}

void PriceDialog::close() { object().destroy(); }

void PriceDialog::openMarket() {
  close();
  content::publish(content::MarketAsked{});
}

}  // namespace market
