/* bf_ecb_reference -- enciphers standard input with OpenSSL's Blowfish in
 * ECB mode, no padding, under a key of any length the cipher allows (4 to 56
 * bytes), given as hex digits:
 *   bf_ecb_reference HEXKEY <whole-blocks >enciphered
 * The install test's reference for keys longer than the 16 bytes that
 * `openssl enc -K` takes (it drops the rest). */
#include <openssl/evp.h>
#include <openssl/provider.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

int main(int argc, char** argv) {
  if (argc != 2 || strlen(argv[1]) % 2 != 0 || strlen(argv[1]) > 112) {
    fprintf(stderr, "usage: bf_ecb_reference HEXKEY <in >out\n");
    return 2;
  }
  unsigned char key[56];
  int key_length = (int)strlen(argv[1]) / 2;
  for (int i = 0; i < key_length; ++i) {
    unsigned int byte;
    if (sscanf(argv[1] + 2 * i, "%2x", &byte) != 1) return 2;
    key[i] = (unsigned char)byte;
  }
  /* Blowfish lives in the legacy provider since OpenSSL 3. */
  if (OSSL_PROVIDER_load(NULL, "legacy") == NULL ||
      OSSL_PROVIDER_load(NULL, "default") == NULL) {
    fprintf(stderr, "bf_ecb_reference: no legacy provider\n");
    return 1;
  }
  EVP_CIPHER* cipher = EVP_CIPHER_fetch(NULL, "BF-ECB", NULL);
  EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
  /* The key length is set before the key, or the default 16 bytes apply. */
  if (cipher == NULL || context == NULL ||
      !EVP_EncryptInit_ex(context, cipher, NULL, NULL, NULL) ||
      !EVP_CIPHER_CTX_set_key_length(context, key_length) ||
      !EVP_EncryptInit_ex(context, NULL, NULL, key, NULL) ||
      !EVP_CIPHER_CTX_set_padding(context, 0)) {
    fprintf(stderr, "bf_ecb_reference: cannot key the cipher\n");
    return 1;
  }
  unsigned char in[4096], out[4096 + 8];
  size_t got;
  int written;
  while ((got = fread(in, 1, sizeof in, stdin)) > 0) {
    if (!EVP_EncryptUpdate(context, out, &written, in, (int)got)) return 1;
    fwrite(out, 1, (size_t)written, stdout);
  }
  if (!EVP_EncryptFinal_ex(context, out, &written)) return 1;
  fwrite(out, 1, (size_t)written, stdout);
  EVP_CIPHER_CTX_free(context);
  EVP_CIPHER_free(cipher);
  return fflush(stdout) == 0 ? 0 : 1;
}
