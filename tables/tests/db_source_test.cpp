#include "tables/dbsource.h"
#include <gtest/gtest.h>
