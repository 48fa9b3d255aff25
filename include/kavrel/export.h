/* Symbol visibility for the project's shared libraries.
 * Everything is hidden by default; only names marked here are exported. */
#ifndef KAVREL_EXPORT_H
#define KAVREL_EXPORT_H

#if defined(__GNUC__)
#define KAVREL_EXPORT __attribute__((visibility("default")))
#else
#define KAVREL_EXPORT
#endif

#ifdef __cplusplus
#define KAVREL_EXTERN_C_BEGIN extern "C" {
#define KAVREL_EXTERN_C_END }
#else
#define KAVREL_EXTERN_C_BEGIN
#define KAVREL_EXTERN_C_END
#endif

#endif
