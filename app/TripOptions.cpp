#include "app/TripOptions.h"

TripOptions& GetTripOptions() {
    static TripOptions options;
    return options;
}
