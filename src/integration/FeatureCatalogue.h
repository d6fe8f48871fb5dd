#pragma once
#include "schema/CatalogueTables.h"

// The seed compiled into the program (features, then feature-table pairs).
const schema::FeatureSeed& FeatureSeed();
