// The events between the screens: who hears an event, and subscriptions that end before, during or after
// a publish, or outlive their channel.
#include "content/events.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace {

using content::Channel;
using content::SlotEarned;
using content::Subscription;

TEST(Events, EverySubscriberHearsInTheOrderItSubscribedUntilItsHandleGoes) {
  Channel<SlotEarned> channel;
  std::vector<int> heard;
  Subscription first = channel.subscribe([&](const SlotEarned& e) { heard.push_back(e.slot); });
  // The offset of 100 tells the two handlers apart: slot 4 is heard as 4 and then 104. The
  // optional lets the handle end early.
  std::optional<Subscription> second = channel.subscribe([&](const SlotEarned& e) { heard.push_back(100 + e.slot); });
  channel.publish({0, 4});
  second.reset();
  channel.publish({0, 5});
  // The subscription moves with its handle, so slot 6 is heard once. Assigning an empty handle
  // over it then ends it, and slot 7 goes unheard.
  Subscription moved = std::move(first);
  channel.publish({0, 6});
  moved = Subscription();
  channel.publish({0, 7});
  EXPECT_EQ(heard, (std::vector<int>{4, 104, 5, 6}));
}

TEST(Events, SubscriptionsThatEndOrBeginDuringAPublish) {
  Channel<SlotEarned> channel;
  std::vector<std::string> heard;
  std::optional<Subscription> own, later, added;
  own = channel.subscribe([&](const SlotEarned&) {
    heard.push_back("own");
    // The lambda still uses its captures after this line, so the channel has to keep a running
    // handler alive until it returns, even with its subscription gone.
    own.reset();  // its own handle, from inside its handler
    later.reset();
    added = channel.subscribe([&](const SlotEarned&) { heard.push_back("added"); });
  });
  later = channel.subscribe([&](const SlotEarned&) { heard.push_back("later"); });
  channel.publish({0, 1});
  EXPECT_EQ(heard, (std::vector<std::string>{"own"})) << "an ended one is not told; a new one waits for the next";
  channel.publish({0, 2});
  EXPECT_EQ(heard, (std::vector<std::string>{"own", "added"}));
}

TEST(Events, AHandleMayOutliveItsChannel) {
  Subscription outliving;
  {
    Channel<SlotEarned> channel;
    outliving = channel.subscribe([](const SlotEarned&) {});
  }
  // The channel is destroyed by now. The handle is ended once directly and once more by the
  // assignment, and neither may reach for the channel.
  outliving.end();
  outliving = Subscription();
  SUCCEED() << "nothing was touched that had gone";
}

}  // namespace
