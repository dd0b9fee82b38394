#pragma once
// The exporters' fixed-capacity output buffer in the document.

#include <cstdint>

#include "core/document.h"

namespace tavlenor {

constexpr int32_t kSmfSize = 2'097'152;

// The MIDI variable-length form of `value`: seven bits per byte, most significant group first,
// leading zero groups left out, bit 7 set on every byte but the last. Returns the byte count.
int varlen_bytes(uint32_t value, uint8_t (&bytes)[5]);

void smf_begin(VoiceDocument& document);
bool smf_put_byte(VoiceDocument& document, int value);
bool smf_put_line(VoiceDocument& document, const char* text);
bool smf_put_varlen(VoiceDocument& document, uint32_t value);
void smf_end(VoiceDocument& document);

}  // namespace tavlenor
