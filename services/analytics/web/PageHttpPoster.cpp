// In a page the browser does the HTTP: there is no library to set up.

#include "services/analytics/HttpPoster.h"

namespace services::analytics {

void HttpPoster::GlobalInit() {}

}  // namespace services::analytics
