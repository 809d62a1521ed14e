// What one part of the game tells the others that are on the screen now: typed events, in place of flags
// left in the session for someone to find, and of layout bindings from one layer into another. A behaviour
// keeps the `Subscription` that `subscribe` gives as a member, so that it hears nothing more once it is
// gone; nothing is kept for a screen that is not there yet.
#pragma once

#include "engine/scene/object.h"
#include "engine/scene/runtime.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <tuple>
#include <vector>

namespace content {

// A round without a wrong answer has stored its wheel slot.
struct SlotEarned {
  int language;
  int slot;
};
// A packet spin has ended: the packet is stored and its column cleared.
struct PacketGranted {
  int packetType;
};
// A dialog shows the reward moment in front of the screen (the result dialog): a packet spin sets off from
// its pizza, as large as it is, and the packet then flies to its counter.
struct RewardStage {
  engine::ObjectRef pizza;
  engine::ObjectRef packetCounter;
};
// A price dialog or the result dialog asks for the screen's market.
struct MarketAsked {};
struct MarketOpened {};
struct MarketClosed {};
// What the avatar wears changed, or the avatar itself did.
struct WardrobeChanged {};
// The round is over: the price dialog and the reward wheel refuse presses until an exit dialog opens.
struct RewardButtonsLocked {
  bool locked;
};

namespace detail {
class Subscribers {
 public:
  virtual ~Subscribers() = default;
  virtual void remove(std::uint64_t id) = 0;
};
}  // namespace detail

// Ends its subscription when it is destroyed or given another; it may outlive its channel, and may end
// during a publish, even from inside its own handler.
class Subscription {
 public:
  Subscription() = default;
  Subscription(std::weak_ptr<detail::Subscribers> subscribers, std::uint64_t id)
      : subscribers_(std::move(subscribers)), id_(id) {}
  Subscription(const Subscription&) = delete;
  Subscription& operator=(const Subscription&) = delete;
  Subscription(Subscription&& other) noexcept : subscribers_(std::move(other.subscribers_)), id_(other.id_) {}
  Subscription& operator=(Subscription&& other) noexcept {
    if (this != &other) {
      end();
      subscribers_ = std::move(other.subscribers_);
      id_ = other.id_;
    }
    return *this;
  }
  ~Subscription() { end(); }

  void end() {
    if (auto subscribers = subscribers_.lock()) subscribers->remove(id_);
    subscribers_.reset();
  }

 private:
  std::weak_ptr<detail::Subscribers> subscribers_;
  std::uint64_t id_ = 0;
};

template <class Event>
class Channel {
 public:
  using Handler = std::function<void(const Event&)>;

  [[nodiscard]] Subscription subscribe(Handler handler) {
    std::uint64_t id = list_->nextId++;
    list_->entries.push_back({id, std::make_shared<const Handler>(std::move(handler))});
    return {list_, id};
  }

  // Tells every subscriber of the moment it starts, in the order they subscribed; one that subscribes
  // meanwhile hears the next event, one whose subscription ends meanwhile is not told.
  void publish(const Event& event) const {
    std::vector<Entry> told = list_->entries;
    for (const Entry& entry : told)
      if (list_->has(entry.id)) (*entry.handler)(event);
  }

 private:
  struct Entry {
    std::uint64_t id;
    std::shared_ptr<const Handler> handler;  // held while it runs, also when it ends its own subscription
  };
  struct List : detail::Subscribers {
    std::vector<Entry> entries;
    std::uint64_t nextId = 1;
    bool has(std::uint64_t id) const {
      for (const Entry& e : entries)
        if (e.id == id) return true;
      return false;
    }
    void remove(std::uint64_t id) override {
      std::erase_if(entries, [id](const Entry& e) { return e.id == id; });
    }
  };
  std::shared_ptr<List> list_ = std::make_shared<List>();
};

// The game's channels, one per event type; the runtime keeps them beside the session.
class GameEvents : public engine::Service {
 public:
  template <class Event>
  [[nodiscard]] Subscription subscribe(typename Channel<Event>::Handler handler) {
    return std::get<Channel<Event>>(channels_).subscribe(std::move(handler));
  }
  template <class Event>
  void publish(const Event& event) const {
    std::get<Channel<Event>>(channels_).publish(event);
  }

 private:
  std::tuple<Channel<SlotEarned>, Channel<PacketGranted>, Channel<MarketAsked>, Channel<MarketOpened>,
             Channel<MarketClosed>, Channel<WardrobeChanged>, Channel<RewardButtonsLocked>, Channel<RewardStage>>
      channels_;
};

// The running game's channels.
GameEvents& events();

template <class Event>
[[nodiscard]] Subscription subscribe(typename Channel<Event>::Handler handler) {
  return events().subscribe<Event>(std::move(handler));
}

template <class Event>
void publish(const Event& event) {
  events().publish(event);
}

}  // namespace content
