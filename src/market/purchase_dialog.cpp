/*
 * Decides whether the price of a tapped showcase item is covered, and either slides in the
 * question or blinks what is short. offer keeps the item in chosen_, confirm passes it to
 * MarketPanel::buy, and both confirm and cancel end by sliding the dialog back.
 */
#include "market/purchase_dialog.h"

#include "content/rewards.h"
#include "engine/media/image.h"
#include "engine/media/label.h"
#include "engine/media/sound.h"
#include "engine/scene/runtime.h"
#include "market/market_items.h"
#include "market/market_panel.h"
#include "market/wardrobe.h"
#include "shared/exit_dialog.h"

#include <array>

namespace market {
namespace {

engine::Label* labelOf(const engine::ObjectRef& object) { return object ? object->get<engine::Label>() : nullptr; }

}  // namespace

void PurchaseDialog::describe(engine::Members& m) {
  m.required("market", market);
  m.required("preview", preview);
  m.required("lampOff", lampOff);
  m.operation("confirm", this, &PurchaseDialog::confirm);
  m.operation("cancel", this, &PurchaseDialog::cancel);
}

void PurchaseDialog::offer(int item) {
  auto* panel = market ? market->get<MarketPanel>() : nullptr;
  const MenuModel::Objects* offered = panel ? panel->catalogueItem(item) : nullptr;
  if (!offered) return;
  chosen_ = item;
  const engine::Settings& settings = engine::runtime().settings();
  ShowcaseItem* entry = panel->showcaseEntry(item);
  if (affordable(settings, offered->Packets)) {
    auto* shown = preview ? preview->get<engine::Image>() : nullptr;
    // The picture comes from the entry already on show; with no entry the dialog still opens, with
    // the picture it had.
    auto* offeredPicture = entry && entry->preview ? entry->preview->get<engine::Image>() : nullptr;
    if (shown && offeredPicture) shown->setPicture(offeredPicture->picture);
    if (auto* slide = object().get<shared::ExitDialog>()) slide->open();
    return;
  }
  // What each type is short of, counted over every line of that type.
  std::array<int, content::kPacketTypes + 1> due{};
  // Types count from 1, so index 0 stays unused. Lines of 3 and 2 packets of type 1 make due[1] 5:
  // with 4 in hand each line alone seems covered, yet both blink.
  for (const MenuModel::Packet& line : offered->Packets)
    due[static_cast<std::size_t>(line.packetType)] += line.packetCountForPrice;
  for (std::size_t j = 0; j < offered->Packets.size(); ++j) {
    int type = offered->Packets[j].packetType;
    if (content::packetCount(settings, type) >= due[static_cast<std::size_t>(type)]) continue;
    engine::ObjectRef counter = panel->packetCounters.size() >= static_cast<std::size_t>(type)
                                    ? panel->packetCounters[static_cast<std::size_t>(type - 1)]
                                    : engine::ObjectRef{};
    start(blink(counter, engine::ObjectRef(entry ? entry->lineCount(j) : nullptr)));
  }
}

// The references are taken by value so that they live in the coroutine across the wait.
engine::Sequence PurchaseDialog::blink(engine::ObjectRef counter, engine::ObjectRef line) {
  for (const engine::ObjectRef& label : {counter, line})
    if (engine::Label* text = labelOf(label)) text->color = kLampLit;
  co_await engine::wait(1);
  // Back to lampOff rather than to the colour found before, which could be the red of a blink
  // still running.
  for (const engine::ObjectRef& label : {counter, line})
    if (engine::Label* text = labelOf(label)) text->color = lampOff;
}

void PurchaseDialog::confirm() {
  auto* panel = market ? market->get<MarketPanel>() : nullptr;
  // The price is taken only for an item that becomes owned now.
  if (panel && panel->buy(chosen_))
    engine::soundPlayerOf(object()).playOneShot(engine::soundClip("Sounds/urunsatinalma"));
  // Runs after a refused purchase too, so the dialog does not stay open.
  cancel();
}

void PurchaseDialog::cancel() {
  if (auto* slide = object().get<shared::ExitDialog>()) slide->close();
}

}  // namespace market
