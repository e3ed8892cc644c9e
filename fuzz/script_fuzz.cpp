// The scripted tool's library on arbitrary scripts: UTF-8 when the input is valid UTF-8,
// otherwise one code unit per byte. Every script ends in an outcome or a script error, and
// its JSON line is valid UTF-8.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "json.h"
#include "rtl/text.h"
#include "script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::u16string text;
    if (auto decoded = rtl::from_utf8(bytes)) {
        text = std::move(*decoded);
    } else {
        for (const char byte : bytes) {
            text += static_cast<char16_t>(static_cast<unsigned char>(byte));
        }
    }
    const auto result = script::run_script(text);
    const std::string json = std::holds_alternative<script::Outcome>(result)
                                 ? script::to_json(std::get<script::Outcome>(result))
                                 : script::to_json(std::get<script::ScriptError>(result));
    if (!rtl::from_utf8(json) || json.find('\n') != std::string::npos) {
        std::fprintf(stderr, "fault: the JSON line is not one line of valid UTF-8\n");
        std::abort();
    }
    return 0;
}
