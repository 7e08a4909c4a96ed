/*
 * Defines placeholder(), which does nothing but return zero.
 */
namespace ksbcc {
int placeholder() { return 0; }
}
