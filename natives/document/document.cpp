// The natives of com.tavex.android.jnx.document.Document.

#include "vel/document/document.h"

#include <string>

#include "jnx/utilities/log.h"
#include "natives/document/rectangles.h"
#include "natives/support/handles.h"
#include "natives/support/java_values.h"
#include "natives/support/jni_base.h"

using namespace tavex::natives;
using namespace tavex::vel::document;

namespace {

HandleField<Document> documentOf;
JavaClass pageClass;
JavaClass elementClass;
JavaClass fieldClass;
JavaClass tableClass;

JavaClass viewClass(JNIEnv* env, const std::string& name) {
  return JavaClass(env, ("com/tavex/android/jnx/document/" + name).c_str(), "(JZ)V");
}

// A Java object for an entry that stays the document's own.
jobject newView(JNIEnv* env, const JavaClass& type, const auto& entry) {
  return type.create(env, toHandle(&entry), jboolean{JNI_FALSE});
}

jobject newViews(JNIEnv* env, const JavaClass& type, const auto& entries) {
  return newList(env, ListClass::kArrayList, entries,
                 [&](const auto& entry) { return newView(env, type, entry); });
}

// The answer of the natives that Java declares but that the library does not offer.
void refuse(JNIEnv* env, const char* native) {
  guarded(env, [&] {
    const std::string message = std::string(native) + " not implemented yet";
    tavex::jnx::base::android::Log() << message + ".\n";
    tavex::jnx::base::throwJavaException(env, message.c_str());
  });
}

}  // namespace

extern "C" {

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_document_Document_nativeStaticInitializer(JNIEnv* env, jclass type) {
  return cacheIds(env, [&] {
    documentOf.bind(env, type, "m_ptr");
    pageClass = viewClass(env, "Page");
    elementClass = viewClass(env, "Element");
    fieldClass = viewClass(env, "Field");
    tableClass = viewClass(env, "Table");
  });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Document_nativeCreate(JNIEnv* env,
                                                                                  jclass) {
  return guarded(env, [] { return newHandle<Document>(); });
}

JNIEXPORT jlong JNICALL
Java_com_tavex_android_jnx_document_Document_nativeCreateCopy(JNIEnv* env, jclass, jlong source) {
  return guarded(env, [&] { return newHandle<Document>(fromHandle<Document>(source)); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Document_nativeDispose(JNIEnv* env,
                                                                                  jobject self) {
  documentOf.dispose(env, self);
}

JNIEXPORT jboolean JNICALL Java_com_tavex_android_jnx_document_Document_nativeIsEqualTo(
    JNIEnv* env, jclass, jlong first, jlong second) {
  return guarded(env, [&] { return fromHandle<Document>(first) == fromHandle<Document>(second); });
}

JNIEXPORT jboolean JNICALL
Java_com_tavex_android_jnx_document_Document_nativeIsValid(JNIEnv* env, jobject self) {
  return guarded(env, [&] { return documentOf(env, self).isValid(); });
}

JNIEXPORT jstring JNICALL Java_com_tavex_android_jnx_document_Document_nativeGetName(JNIEnv* env,
                                                                                     jobject self) {
  return guarded(env, [&] { return wstring_to_jstring(env, documentOf(env, self).getName()); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Document_nativeSetName(JNIEnv* env,
                                                                                  jobject self,
                                                                                  jstring name) {
  guarded(env, [&] { documentOf(env, self).setName(jstring_to_wstring(env, name)); });
}

JNIEXPORT jint JNICALL
Java_com_tavex_android_jnx_document_Document_nativeGetNumPages(JNIEnv* env, jobject self) {
  return guarded(env, [&] { return static_cast<jint>(documentOf(env, self).getNumPages()); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Document_nativeAddPage(
    JNIEnv* env, jobject self, jint pageIndex, jint width, jint height) {
  guarded(env, [&] { documentOf(env, self).addPage(pageIndex, width, height); });
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_document_Document_nativeGetPages(JNIEnv* env, jobject self) {
  return guarded(env, [&] { return newViews(env, pageClass, documentOf(env, self).getPages()); });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Document_nativeGetPage(JNIEnv* env,
                                                                                   jobject self,
                                                                                   jint position) {
  return guarded(env, [&] { return toHandle(&documentOf(env, self).getPage(position)); });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Document_nativeAddElement(
    JNIEnv* env, jobject self, jint pageIndex, jobject rectangle, jstring token) {
  return guarded(env, [&] {
    return toHandle(&documentOf(env, self).addElement(pageIndex, readRectangle(env, rectangle),
                                                      jstring_to_wstring(env, token)));
  });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Document_nativeSetElements(JNIEnv* env,
                                                                                      jobject,
                                                                                      jobject) {
  refuse(env, __func__);
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_document_Document_nativeGetElements(JNIEnv* env, jobject self) {
  return guarded(env,
                 [&] { return newViews(env, elementClass, documentOf(env, self).getElements()); });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Document_nativeGetElement__I(
    JNIEnv* env, jobject self, jint position) {
  return guarded(env, [&] { return toHandle(&documentOf(env, self).getElement(position)); });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_document_Document_nativeGetElement__III(
    JNIEnv* env, jobject self, jint pageIndex, jint x, jint y) {
  return guarded(env, [&] { return documentOf(env, self).getElement(pageIndex, x, y); });
}

JNIEXPORT void JNICALL
Java_com_tavex_android_jnx_document_Document_nativeSortElements(JNIEnv* env, jobject self) {
  guarded(env, [&] { documentOf(env, self).sortElements(); });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Document_nativeAddField(
    JNIEnv* env, jobject self, jint pageIndex, jobject rectangle, jstring label, jstring value,
    jfloat confidence) {
  return guarded(env, [&] {
    return toHandle(&documentOf(env, self).addField(pageIndex, readRectangle(env, rectangle),
                                                    jstring_to_wstring(env, label),
                                                    jstring_to_wstring(env, value), confidence));
  });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Document_nativeRemoveField(JNIEnv* env,
                                                                                      jobject self,
                                                                                      jint id) {
  guarded(env, [&] { documentOf(env, self).removeField(id); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Document_nativeSetFields(JNIEnv* env,
                                                                                    jobject,
                                                                                    jobject) {
  refuse(env, __func__);
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_document_Document_nativeGetFields__(JNIEnv* env, jobject self) {
  return guarded(env, [&] { return newViews(env, fieldClass, documentOf(env, self).getFields()); });
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_document_Document_nativeGetFields__Ljava_lang_String_2(JNIEnv* env,
                                                                                  jobject self,
                                                                                  jstring label) {
  return guarded(env, [&] {
    const Document& document = documentOf(env, self);
    return newList(env, ListClass::kArrayList, document.getFields(jstring_to_wstring(env, label)),
                   [&](int id) { return newView(env, fieldClass, document.getField(id)); });
  });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Document_nativeGetField__I(
    JNIEnv* env, jobject self, jint position) {
  return guarded(env, [&] { return toHandle(&documentOf(env, self).getField(position)); });
}

JNIEXPORT jint JNICALL Java_com_tavex_android_jnx_document_Document_nativeGetField__III(
    JNIEnv* env, jobject self, jint pageIndex, jint x, jint y) {
  return guarded(env, [&] { return documentOf(env, self).getField(pageIndex, x, y); });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Document_nativeSortFields(JNIEnv* env,
                                                                                     jobject self) {
  guarded(env, [&] { documentOf(env, self).sortFields(); });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Document_nativeAddTable(JNIEnv* env,
                                                                                    jobject self,
                                                                                    jstring name) {
  return guarded(env, [&] {
    return toHandle(&documentOf(env, self).addTable(jstring_to_wstring(env, name)));
  });
}

JNIEXPORT void JNICALL Java_com_tavex_android_jnx_document_Document_nativeSetTables(JNIEnv* env,
                                                                                    jobject,
                                                                                    jobject) {
  refuse(env, __func__);
}

JNIEXPORT jobject JNICALL
Java_com_tavex_android_jnx_document_Document_nativeGetTables(JNIEnv* env, jobject self) {
  return guarded(env, [&] { return newViews(env, tableClass, documentOf(env, self).getTables()); });
}

JNIEXPORT jboolean JNICALL Java_com_tavex_android_jnx_document_Document_nativeExistsTable(
    JNIEnv* env, jobject self, jstring name) {
  return guarded(env,
                 [&] { return documentOf(env, self).existsTable(jstring_to_wstring(env, name)); });
}

JNIEXPORT jlong JNICALL Java_com_tavex_android_jnx_document_Document_nativeGetTable(JNIEnv* env,
                                                                                    jobject self,
                                                                                    jstring name) {
  return guarded(env, [&] {
    return toHandle(&documentOf(env, self).getTable(jstring_to_wstring(env, name)));
  });
}

}  // extern "C"
