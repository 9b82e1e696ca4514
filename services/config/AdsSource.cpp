/*
 * Turns an ads source into its fixed lowercase word.
 */
#include "services/config/AdsSource.h"

namespace services::config {

const char* AdsSourceName(AdsSource source) {
    switch (source) {
        case AdsSource::House:
            return "house";
        case AdsSource::Account:
            return "account";
        case AdsSource::Off:
            return "off";
    }
    // Reached only for a value outside the enumerators.
    return "account";
}

}  // namespace services::config
