#pragma once

namespace Platform {

// The system's file cache that the cache setting writes through, as a Korean text for
// Localized. The setting's report line keeps its Korean name on every system; the other
// languages say which cache it is on this one.
#ifdef _WIN32
inline constexpr const char* FileCacheName = "윈도 파일 캐시";
#else
inline constexpr const char* FileCacheName = "리눅스 페이지 캐시";
#endif

}  // namespace Platform
