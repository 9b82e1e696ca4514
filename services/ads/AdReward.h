#pragma once
// The reward a rewarded advertisement grants.

#include <string>

namespace services::ads {

struct AdReward {
    std::string label;
    int amount = 0;
};

}  // namespace services::ads
