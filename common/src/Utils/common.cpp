#include "Utils/common.hpp"

// The handle itself holds nothing: the logger it reaches is managed by Utils/Logging.
constinit Logging::LoggerHandle logger;
