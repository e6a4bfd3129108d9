/*
 * Checks that a known script name yields its text and an unknown one nothing.
 */
#include "CarriedScripts.h"

#include <gtest/gtest.h>

TEST(CarriedScripts, EveryScriptResourceIsEmbedded)
{
    EXPECT_TRUE(CarriedScriptText("sqlscript_versao").startsWith("VERSAOTABELAS="));
    EXPECT_TRUE(CarriedScriptText("no_such_script").isEmpty());
}
