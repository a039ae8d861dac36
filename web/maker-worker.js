// The maker's worker (the page runs two, one per core): a picture's facts
// and thumbnail, a picture prepared as the show stores it (the browser
// decodes, turns upright, scales and encodes; the module keeps the date
// taken and stores the entry), and, in the first worker, the show itself
// written in catalogue order over its base. The module is the binder's C++.
'use strict';

let module = null;
const ready = SsaverMakerModule().then((m) => { module = m; });

// What the picture's header says: its kind by content, its orientation and
// date taken (EXIF lies in the first 64 KB of a JPEG).
async function facts(file) {
  const head = new Uint8Array(await file.slice(0, 128 * 1024).arrayBuffer());
  return module.pictureFacts(head);
}

async function thumbnail(file, size) {
  const bitmap = await createImageBitmap(file, { imageOrientation: 'from-image' });
  const scale = Math.min(size / bitmap.width, size / bitmap.height, 1);
  const width = Math.max(1, Math.round(bitmap.width * scale));
  const height = Math.max(1, Math.round(bitmap.height * scale));
  const canvas = new OffscreenCanvas(width, height);
  const ctx = canvas.getContext('2d');
  ctx.drawImage(bitmap, 0, 0, width, height);
  const result = { width: bitmap.width, height: bitmap.height,
    blob: await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.8 }) };
  bitmap.close();
  return result;
}

// Pixels as a baseline JPEG at quality 90 in sRGB; transparency over black,
// as the binder composites it.
async function encode(bitmap) {
  const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
  const ctx = canvas.getContext('2d', { alpha: false, colorSpace: 'srgb' });
  ctx.fillStyle = '#000';
  ctx.fillRect(0, 0, bitmap.width, bitmap.height);
  ctx.drawImage(bitmap, 0, 0);
  const blob = await canvas.convertToBlob({ type: 'image/jpeg', quality: 0.9 });
  return new Uint8Array(await blob.arrayBuffer());
}

function failed(reply) {
  if (reply.error !== undefined) throw new Error(reply.error);
  return reply;
}

// The picture's bytes as the show stores them: a JPEG as it is when fitting
// is off, or when it fits the box and is upright (then without metadata
// but its date); anything else decoded upright, scaled into the box when
// larger, and encoded as JPEG with only its date kept.
async function prepare(job) {
  const bytes = new Uint8Array(await job.file.arrayBuffer());
  const info = module.pictureFacts(bytes);
  const jpeg = info.kind === 'JPEG';
  let out = bytes;
  let scaled = false;
  if (!jpeg || job.fit) {
    const blob = new Blob([bytes]);
    let bitmap;
    try {
      bitmap = await createImageBitmap(blob, { imageOrientation: 'from-image' });
    } catch (e) {
      return { skipped: 'the browser cannot decode it' };
    }
    let target = { width: bitmap.width, height: bitmap.height };
    if (job.fit) target = module.fittedSize(bitmap.width, bitmap.height, job.fit.width, job.fit.height);
    scaled = target.width !== bitmap.width || target.height !== bitmap.height;
    if (jpeg && !scaled && info.orientation === 1) {
      out = failed(module.keepOnlyDateTaken(bytes, info.takenAt)).bytes;
    } else {
      let picture = bitmap;
      if (scaled) {
        picture = await createImageBitmap(bitmap, { resizeWidth: target.width,
          resizeHeight: target.height, resizeQuality: 'high' });
        bitmap.close();
      }
      out = failed(module.keepOnlyDateTaken(await encode(picture), info.takenAt)).bytes;
      picture.close();
    }
  }
  const entry = failed(module.storeEntry(job.name, out));
  return { flags: entry.flags, stored: entry.stored, uncompressedSize: entry.uncompressedSize,
    scaled, bytesIn: bytes.length };
}

onmessage = async (event) => {
  await ready;
  const job = event.data;
  let reply;
  const transfer = [];
  try {
    if (job.type === 'rows') {
      reply = { rows: module.settingRows() };
    } else if (job.type === 'parse') {
      reply = module.parseSetting(job.name, job.text);
    } else if (job.type === 'check') {
      reply = module.checkSettings(job.settings);
    } else if (job.type === 'facts') {
      reply = await facts(job.file);
      try {
        const t = await thumbnail(job.file, 96);
        reply.thumbnail = t.blob;
        reply.width = t.width;
        reply.height = t.height;
      } catch (e) {
        reply.undecodable = true;
      }
    } else if (job.type === 'names') {
      reply = { names: failed(module.entryNames(job.names, job.converted)) };
    } else if (job.type === 'password') {
      module.setPassword(job.text);
      reply = {};
    } else if (job.type === 'prepare') {
      reply = await prepare(job);
      if (reply.stored) transfer.push(reply.stored.buffer);
    } else if (job.type === 'begin') {
      const base = new Uint8Array(await job.base.arrayBuffer());
      module.FS.writeFile('/base', base);
      reply = module.beginShow('/base', job.settings);
      module.FS.unlink('/base');
      if (reply.error === undefined) reply.bytes = module.takeOutput();
    } else if (job.type === 'add') {
      reply = module.addStored(job.name, job.flags, job.stored, job.uncompressedSize);
      if (reply.error === undefined) reply.bytes = module.takeOutput();
    } else if (job.type === 'finish') {
      reply = module.finishShow();
      if (reply.error === undefined) reply.bytes = module.takeOutput();
    }
  } catch (e) {
    reply = { error: String(e && e.message ? e.message : e) };
  }
  if (reply.bytes) transfer.push(reply.bytes.buffer);
  reply.id = job.id;
  postMessage(reply, transfer);
};
