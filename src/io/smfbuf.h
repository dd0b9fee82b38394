#pragma once
// The exporters' fixed-capacity output buffer in the document.

#include <cstdint>

#include "core/document.h"

namespace tavlenor {

constexpr int32_t kSmfSize = 2'097'152;

void smf_begin(VoiceDocument& document);
bool smf_put_byte(VoiceDocument& document, int value);
bool smf_put_line(VoiceDocument& document, const char* text);
bool smf_put_varlen(VoiceDocument& document, uint32_t value);
void smf_end(VoiceDocument& document);

}  // namespace tavlenor
