#pragma once

#include <string>

// Prints one line per check to the console, where the host harness counts them:
// "ZV PASS <scenario>: <check>" or "ZV FAIL <scenario>: <check> (<detail>)".
class Verdict {
  public:
    explicit Verdict(std::string scenario) : Scenario(std::move(scenario)) {}

    bool Check(bool ok, const std::string& check, const std::string& detail = {});

  private:
    std::string Scenario;
};

// "0x5b": bytes in the log read the same as in the kernel's messages.
std::string Hex(unsigned value);
