#pragma once
// The program as the user starts it: application settings, the real windows wired into the
// start-up sequence. main.cpp only calls this.
class TWApplication;

void PrepareApplication(TWApplication& app);
int RunTavrino(TWApplication& app);
