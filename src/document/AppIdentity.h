#pragma once

namespace quillory {

// The program's fixed identity.
inline constexpr char kProductName[] = "Quillory";
inline constexpr char kAppIdentifier[] = "com.quillory.desktop";
inline constexpr char kAppVersion[] = "0.1.0";

}  // namespace quillory
